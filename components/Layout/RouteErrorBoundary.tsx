import { ErrorBoundary as RouterErrorScreen, type ErrorBoundaryProps } from 'expo-router';
import React, { useEffect, useState } from 'react';

import { chunkKeyOf, claimChunkReload } from './rootStartup';

/** A failed chunk load reloads the page once (a stale chunk after an update); anything else shows the error screen. */
export function RouteErrorBoundary({ error, retry }: ErrorBoundaryProps) {
  const chunkKey = chunkKeyOf(error as Error & { request?: string });
  const [reloading] = useState(() => chunkKey !== undefined && typeof window !== 'undefined' && claimChunkReload(chunkKey));
  useEffect(() => {
    if (reloading) window.location.reload();
  }, [reloading]);
  if (reloading) return null;
  const again = chunkKey !== undefined ? async () => window.location.reload() : retry;
  return <RouterErrorScreen error={error} retry={again} />;
}
