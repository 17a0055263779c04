import { useEffect } from 'react';
import { Platform } from 'react-native';

import { ENV } from '@/lib/config/env';
import { isInDesktopShell } from '@/lib/platform/shell';

import { fetchSessionPresent, startLandingAnalytics } from './loader';

/** Runs the landing page's analytics gate while the page is mounted. */
export function useLandingAnalytics(): void {
  useEffect(() => {
    if (Platform.OS !== 'web' || typeof window === 'undefined') return;
    const handle = startLandingAnalytics({ settings: ENV, win: window, inDesktopShell: isInDesktopShell, fetchSessionPresent });
    return () => handle.stop();
  }, []);
}
