import { queryOptions } from '@tanstack/react-query';

import { getClientVersionPublic, getDesktopDownloads } from './api';
import { clientInfoKeys } from './keys';

export const CLIENT_VERSION_STALE_MS = 300000;
export const DESKTOP_DOWNLOADS_STALE_MS = 600000;
export const MOBILE_CLIENT_VERSION_STALE_MS = 600000;

// Public records: never kept offline.
const versionPolling = {
  queryFn: ({ signal }: { signal?: AbortSignal }) => getClientVersionPublic({ signal }),
  staleTime: CLIENT_VERSION_STALE_MS,
  refetchInterval: CLIENT_VERSION_STALE_MS,
  refetchOnWindowFocus: false,
  gcTime: CLIENT_VERSION_STALE_MS,
  meta: { persist: false },
} as const;

/** The versions this platform must and may run, polled. */
export const clientVersionQuery = () => queryOptions({ queryKey: clientInfoKeys.clientVersion, ...versionPolling });

/** The same record for the browser's optional update. */
export const optionalUpdateQuery = () => queryOptions({ queryKey: clientInfoKeys.optionalUpdate, ...versionPolling });

/** The same record read once for the app-store links of a mobile browser. */
export const mobileClientVersionQuery = () =>
  queryOptions({
    queryKey: clientInfoKeys.clientVersion,
    queryFn: ({ signal }) => getClientVersionPublic({ signal }),
    staleTime: MOBILE_CLIENT_VERSION_STALE_MS,
    meta: { persist: false },
  });

export const desktopDownloadsQuery = () =>
  queryOptions({
    queryKey: clientInfoKeys.desktopDownloadLinks,
    queryFn: getDesktopDownloads,
    staleTime: DESKTOP_DOWNLOADS_STALE_MS,
    refetchOnWindowFocus: false,
    meta: { persist: false },
  });
