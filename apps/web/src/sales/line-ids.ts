// Line ids only need to be unique within one selling session; each session counts its own.
export interface LineIds {
  next(): string;
}

export function createLineIds(): LineIds {
  let counter = 0;
  return {
    next: () => {
      counter += 1;
      return `line-${counter}`;
    },
  };
}
