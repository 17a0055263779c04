import { useEffect } from 'react';

import { beginAuthRestore, markAuthResume, observeAuthState } from './telemetry';

/** Watches the sign-in state for restore failures; a window focus counts as a resume. */
export function useAuthTelemetry(subject: string | undefined | null, loading: boolean, error: unknown): void {
  useEffect(() => {
    beginAuthRestore();
  }, []);
  useEffect(() => {
    observeAuthState(subject, loading, error);
  }, [subject, loading, error]);
  useEffect(() => {
    if (typeof window === 'undefined') return;
    window.addEventListener('focus', markAuthResume);
    return () => window.removeEventListener('focus', markAuthResume);
  }, []);
}
