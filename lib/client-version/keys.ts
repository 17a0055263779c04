export const clientInfoKeys = {
  all: ['client-info'] as const,
  clientVersion: ['client-info', 'client-version'] as const,
  desktopDownloadLinks: ['client-info', 'desktop-download-links'] as const,
  // Its own key: the browser never feeds the required-update rule, which stays off in a browser.
  optionalUpdate: ['client-info', 'optional-update'] as const,
};
