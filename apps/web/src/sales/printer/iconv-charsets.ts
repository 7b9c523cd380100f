// The iconv charset each printer code page is read from when its table is generated.
export const ICONV_CHARSETS = {
  cp437: "IBM437",
  cp1256: "WINDOWS-1256",
  cp864: "IBM864",
} as const;
