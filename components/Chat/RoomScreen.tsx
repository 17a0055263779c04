import { useIsFocused } from 'expo-router';
import React, { lazy, Suspense } from 'react';

import { Loader } from '@/components/kit';

import type { RoomViewProps } from './RoomView';

// The room view with its editor, markdown and highlighting is one lazy chunk: the routes that show a room share
// it, so none of it lands in the chunk every page loads.
const RoomView = lazy(() => import('./RoomView').then((m) => ({ default: m.RoomView })));

// A screen that loses focus drops its room view (controller, stream, list): a stacked room costs nothing.
export function RoomScreen(props: RoomViewProps) {
  const focused = useIsFocused();
  if (!focused) return null;
  return (
    <Suspense fallback={<Loader size="large" />}>
      <RoomView {...props} />
    </Suspense>
  );
}
