import { useEffect } from 'react';

import { isInDesktopShell } from '@/lib/platform';

import { loadDesktopDeepLink } from '@/lib/desktop';
import { startDeepLinkHandler } from './deepLinkHandler';

export function useDeepLinkHandler(): void {
  useEffect(() => {
    if (!isInDesktopShell()) return undefined;
    return startDeepLinkHandler({ load: loadDesktopDeepLink });
  }, []);
}
