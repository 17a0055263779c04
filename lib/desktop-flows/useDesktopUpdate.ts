import { useCallback, useEffect, useRef, useState } from 'react';

import { hasShellBridge, loadDesktopUpdater, type DownloadEvent, type Update } from '@/lib/desktop';

// Keeps the desktop program up to date: asks the shell's updater at mount and hourly, and installs on request.
// The shell fetches the manifest and verifies each update; this side only sees the result.

export type DesktopUpdateState =
  | { status: 'none' }
  | { status: 'available'; version: string }
  | { status: 'installing'; version: string; percent?: number };

export const DESKTOP_UPDATE_CHECK_INTERVAL_MS = 3_600_000;

const NONE: DesktopUpdateState = { status: 'none' };

// Releasing a handle the shell already dropped is not worth reporting.
function release(update: Update | null | undefined): void {
  if (update) update.close().catch(() => undefined);
}

export function useDesktopUpdate(): { state: DesktopUpdateState; install: () => Promise<void> } {
  const [state, setState] = useState<DesktopUpdateState>(NONE);
  const current = useRef<Update | null>(null);
  const installing = useRef(false);

  useEffect(() => {
    if (!hasShellBridge()) return undefined;
    let mounted = true;
    const runCheck = async () => {
      if (installing.current) return;
      try {
        const { check } = await loadDesktopUpdater();
        const found = await check();
        if (!mounted || installing.current) {
          release(found);
          return;
        }
        const previous = current.current;
        current.current = found;
        if (previous !== found) release(previous);
        setState(found ? { status: 'available', version: found.version } : NONE);
      } catch (error) {
        console.warn('Desktop update check failed:', error);
      }
    };
    void runCheck();
    const timer = setInterval(() => void runCheck(), DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    return () => {
      mounted = false;
      clearInterval(timer);
      // A running install keeps its handle: the program restarts at its end.
      if (!installing.current) {
        release(current.current);
        current.current = null;
      }
    };
  }, []);

  const install = useCallback(async () => {
    const update = current.current;
    if (!update || installing.current) return;
    installing.current = true;
    const version = update.version;
    setState({ status: 'installing', version });
    let total = 0;
    let received = 0;
    let lastPercent: number | undefined;
    const onEvent = (event: DownloadEvent) => {
      if (event.event === 'Started') {
        const length = event.data?.contentLength;
        total = typeof length === 'number' && length > 0 ? length : 0;
      } else if (event.event === 'Progress') {
        if (total <= 0) return;
        received += event.data.chunkLength;
        // Whole bytes times 100 first: no rounding error can pull a percent down.
        const percent = Math.min(100, Math.floor((received * 100) / total));
        if (percent === lastPercent) return;
        lastPercent = percent;
        setState({ status: 'installing', version, percent });
      }
    };
    try {
      await update.downloadAndInstall(onEvent);
      const { relaunch } = await loadDesktopUpdater();
      await relaunch();
    } catch (error) {
      installing.current = false;
      setState({ status: 'available', version });
      throw error;
    }
  }, []);

  return { state, install };
}
