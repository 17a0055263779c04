import React, { useEffect, useLayoutEffect, useRef } from 'react';

import { UnreadPill } from '@/components/Chat/unread';
import type { Message } from '@/lib/messages';
import { useUnreadPill, type UnreadPillGeometry } from '@/lib/read-state';

import type { MessageListOverlayState } from './MessageList';
import { useScrollState } from './scrollStore';

// The unread pill over a room's list: the list's scroll state drives its controller, the reader's own scrolling
// cancels a jump.

export interface ListUnreadPillProps {
  state: MessageListOverlayState;
  roomId: string;
  threadRootId?: string | null;
  /** The list's messages, oldest first: the rows the boundary index counts. */
  messages: readonly Message[];
  lastRead: string | null | undefined;
  firstMessageId: string | null | undefined;
  hasOlderPage: boolean;
}

export function ListUnreadPill({ state, roomId, threadRootId, messages, lastRead, firstMessageId, hasOlderPage }: ListUnreadPillProps) {
  const anchoring = useScrollState(state.store, (s) => s.anchoring);
  const pill = useUnreadPill({
    enabled: !threadRootId,
    roomId,
    threadRootId,
    messages,
    lastRead,
    firstMessageId,
    hasOlderPage,
    anchoring,
    scrollToIndex: (index, options) => void state.scrollToIndex(index, options),
    loadPrevious: state.loadPrevious,
  });
  const latest = useRef({ pill, state });
  useLayoutEffect(() => {
    latest.current = { pill, state };
  });

  useEffect(() => {
    const report = () => {
      const { pill: p, state: s } = latest.current;
      const scroll = s.store.get();
      const geometry: UnreadPillGeometry = {
        scrollOffset: scroll.offset,
        topInset: s.topInset,
        viewportHeight: scroll.viewportHeight,
        firstVisibleIndex: scroll.firstVisibleIndex,
        boundaryTop: p.boundary?.kind === 'loaded' ? s.rowTop(p.boundary.index) : undefined,
      };
      p.onScroll(geometry);
    };
    report();
    return state.store.subscribe(report);
  }, [state.store, pill.boundary]);

  const { cancelJump } = pill;
  useEffect(() => state.onUserInput(cancelJump), [state, cancelJump]);

  return (
    <UnreadPill visible={pill.visible} count={pill.count} lowerBound={pill.lowerBound} jumping={pill.jumping} onJump={pill.jump} onDismiss={pill.dismiss} />
  );
}
