// The customer display's own address: the page shows only the display there.
export const isDisplayPath = (pathname: string) => /^(?:\/pos)?\/display$/.test(pathname.replace(/\/+$/, ""));
