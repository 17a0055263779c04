import React from 'react';

import {
  openDesktopBrowserLogin,
  useDeepLinkHandler,
  useDesktopBackspaceNavigationGuard,
  useDesktopPastePlainBridge,
} from '@/lib/desktop-flows';
import { setDesktopBrowserLoginOpener } from '@/lib/identity';

import { DesktopBrowserLoginPrompt } from './DesktopBrowserLoginPrompt';

// The token paths open the provider through the system browser once this is loaded.
setDesktopBrowserLoginOpener(openDesktopBrowserLogin);

// The shell bridges the root layout mounts once; each does nothing outside the shell.
export function DesktopBridges() {
  useDeepLinkHandler();
  useDesktopPastePlainBridge();
  useDesktopBackspaceNavigationGuard();
  return <DesktopBrowserLoginPrompt />;
}
