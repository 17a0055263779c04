import { useEffect } from 'react';
import { Platform } from 'react-native';

import { ENV } from '@/lib/config';
import { isInDesktopShell } from '@/lib/platform';

import { fetchSessionPresent, startLandingAnalytics } from './loader';

/** Runs the landing page's analytics gate while the page is mounted. */
export function useLandingAnalytics(): void {
  useEffect(() => {
    if (Platform.OS !== 'web' || typeof window === 'undefined') return;
    const handle = startLandingAnalytics({ settings: ENV, win: window, inDesktopShell: isInDesktopShell, fetchSessionPresent });
    return () => handle.stop();
  }, []);
}
