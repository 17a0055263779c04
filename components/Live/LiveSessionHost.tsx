import React, { Suspense, lazy, type ReactNode } from 'react';

import { LiveSessionProvider } from '@/lib/live';

const LiveConversationScreen = lazy(() => import('./LiveConversationScreen'));

/** The live-call session of the protected layout; the call window is its own chunk, loaded on the first call. */
export function LiveSessionHost({ children }: { children?: ReactNode }) {
  return (
    <LiveSessionProvider
      renderCall={(session) => (
        <Suspense fallback={null}>
          {/* A new room is a new call: the old one ends as its window unmounts. */}
          <LiveConversationScreen key={session.roomId ?? ''} session={session} />
        </Suspense>
      )}
    >
      {children}
    </LiveSessionProvider>
  );
}
