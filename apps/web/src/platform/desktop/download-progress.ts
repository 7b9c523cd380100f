import type { DownloadEvent } from "./plugins";

export interface DownloadProgress {
  downloaded: number;
  total: number | null;
}

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

// Turns the shell's download events, delivered in order, into running {downloaded, total} reports.
export function downloadProgressTracker(onProgress: (progress: DownloadProgress) => void) {
  let downloaded = 0;
  let total: number | null = null;
  return (event: DownloadEvent): void => {
    switch (event.event) {
      case "Started": {
        downloaded = 0;
        const length = event.data.contentLength;
        total = finite(length) ? length : null;
        break;
      }
      case "Progress": {
        const chunk = event.data.chunkLength;
        downloaded += finite(chunk) ? chunk : 0;
        break;
      }
      case "Finished":
        if (total !== null) downloaded = total;
        break;
      default:
        return;
    }
    onProgress({ downloaded, total });
  };
}
