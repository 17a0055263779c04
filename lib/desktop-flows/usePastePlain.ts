import { useEffect } from 'react';

import { isInDesktopShell } from '@/lib/platform';

import {
  loadDesktopEvent,
  type UnlistenFn,
  PASTE_PLAIN_EVENT,
  guardBackspace,
  insertPlainText,
  trackFrameLoads,
} from '@/lib/desktop';

export function useDesktopPastePlainBridge(): void {
  useEffect(() => {
    if (!isInDesktopShell()) return undefined;
    let cancelled = false;
    let unlisten: UnlistenFn | undefined;
    const frames = trackFrameLoads(document);
    void (async () => {
      try {
        const { listen } = await loadDesktopEvent();
        const stop = await listen<unknown>(PASTE_PLAIN_EVENT, ({ payload }) => {
          if (typeof payload === 'string') insertPlainText(document, payload, frames);
        });
        if (cancelled) stop();
        else unlisten = stop;
      } catch (error) {
        console.error('Plain paste setup failed:', error);
      }
    })();
    return () => {
      cancelled = true;
      frames.stop();
      unlisten?.();
    };
  }, []);
}

export function useDesktopBackspaceNavigationGuard(): void {
  useEffect(() => {
    if (!isInDesktopShell()) return undefined;
    document.addEventListener('keydown', guardBackspace, true);
    return () => document.removeEventListener('keydown', guardBackspace, true);
  }, []);
}
