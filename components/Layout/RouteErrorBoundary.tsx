import { ErrorBoundary as RouterErrorScreen, type ErrorBoundaryProps } from 'expo-router';
import React, { useEffect } from 'react';

import { Sentry } from '@/lib/error-reporting';

import { chunkKeyOf, claimChunkReload } from './rootStartup';

// One decision per error object: a render that React throws away and repeats must not claim the reload twice.
const decisions = new WeakMap<Error, boolean>();

function shouldReload(error: Error, key: string): boolean {
  let decision = decisions.get(error);
  if (decision === undefined) {
    decision = claimChunkReload(key);
    decisions.set(error, decision);
  }
  return decision;
}

const reported = new WeakSet<Error>();

// The error screen reports what it shows once; a stale chunk that reloads the page is not a crash.
function reportOnce(error: Error): void {
  if (reported.has(error)) return;
  reported.add(error);
  Sentry.captureException(error);
}

/** A failed chunk load reloads the page once (a stale chunk after an update); anything else shows the error screen. */
export function RouteErrorBoundary({ error, retry }: ErrorBoundaryProps) {
  const chunkKey = chunkKeyOf(error as Error & { request?: string });
  const reloading = chunkKey !== undefined && typeof window !== 'undefined' && shouldReload(error, chunkKey);
  useEffect(() => {
    if (reloading) window.location.reload();
    else reportOnce(error);
  }, [error, reloading]);
  if (reloading) return null;
  const again = chunkKey !== undefined ? async () => window.location.reload() : retry;
  return <RouterErrorScreen error={error} retry={again} />;
}
