import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

import type { MessageListHistory } from './MessageList';
import { isScrollKey, PAGE_LOADING_TAIL_MS } from './scrolling';

// What the message list hears from the reader's own input, and its paging at the edges.

/** The reader's own scroll input on the list: wheel, touch moves, the scroll keys and scroll-bar drags. */
export function useScrollInput(list: RefObject<{ getScrollableNode?: () => unknown } | null>, onUserInput: () => void): void {
  useEffect(() => {
    const node = list.current?.getScrollableNode?.() as HTMLElement | null | undefined;
    if (!node || typeof node.addEventListener !== 'function') return;
    let pointerDown = false;
    const key = (e: KeyboardEvent) => {
      if (isScrollKey(e.key, e.target)) onUserInput();
    };
    const down = (e: PointerEvent) => {
      // A press on the scroll bar (the container itself) starts a drag.
      pointerDown = e.target === node;
    };
    const move = () => {
      if (pointerDown) onUserInput();
    };
    const up = () => {
      pointerDown = false;
    };
    node.addEventListener('wheel', onUserInput, { passive: true });
    node.addEventListener('touchmove', onUserInput, { passive: true });
    node.addEventListener('keydown', key);
    node.addEventListener('pointerdown', down);
    node.addEventListener('pointermove', move);
    globalThis.addEventListener?.('pointerup', up);
    return () => {
      node.removeEventListener('wheel', onUserInput);
      node.removeEventListener('touchmove', onUserInput);
      node.removeEventListener('keydown', key);
      node.removeEventListener('pointerdown', down);
      node.removeEventListener('pointermove', move);
      globalThis.removeEventListener?.('pointerup', up);
    };
  }, [list, onUserInput]);
}

/** Edge paging: one page at a time, shown as loading until a moment after it arrived. */
export function useEdgePaging(historyRef: RefObject<MessageListHistory>, alive: RefObject<boolean>) {
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [loadingNewer, setLoadingNewer] = useState(false);
  const paging = useRef(false);
  const loadPage = useCallback(
    async (direction: 'older' | 'newer'): Promise<boolean> => {
      const h = historyRef.current;
      const has = direction === 'older' ? h.hasPreviousPage : h.hasNextPage;
      if (paging.current || !has) return false;
      paging.current = true;
      const show = direction === 'older' ? setLoadingOlder : setLoadingNewer;
      show(true);
      try {
        const result = await (direction === 'older' ? h.fetchPreviousPage() : h.fetchNextPage());
        return !result?.isError;
      } catch {
        return false;
      } finally {
        paging.current = false;
        // Not one of the automatic scrolls that input cancels: the indicator always goes.
        setTimeout(() => {
          if (alive.current) show(false);
        }, PAGE_LOADING_TAIL_MS);
      }
    },
    [alive, historyRef],
  );
  return { loadPage, loadingOlder, loadingNewer };
}
