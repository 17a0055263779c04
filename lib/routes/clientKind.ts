import { Platform } from 'react-native';

import { isInDesktopShell } from '@/lib/platform';

export type ClientKind = 'browser' | 'desktopShell' | 'phoneApp';

// The shell serves the client from its own scheme and puts its bridge object on the window.
export function currentClientKind(): ClientKind {
  if (Platform.OS !== 'web') return 'phoneApp';
  if (typeof window === 'undefined') return 'browser';
  if (isInDesktopShell() || window.location?.protocol === 'corvessa:') return 'desktopShell';
  return 'browser';
}
