import { usePathname, useRouter } from 'expo-router';
import React, { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';

import { getSearchRoute, resetRoomSearches } from '@/lib/search';
import { useScreenSm } from '@/lib/theme';

import { isSearchShortcut } from './keys';
import { SearchOverlay, type SearchScope } from './SearchOverlay';

export interface MessageSearchValue {
  isOpen: boolean;
  openSearch: (scope?: Partial<SearchScope>) => void;
  closeSearch: () => void;
  toggleSearch: () => void;
  /** The /q page's field registers here, so that the shortcut focuses it on small screens. */
  registerPageField: (focus: (() => void) | null) => void;
}

const MessageSearchContext = createContext<MessageSearchValue>({
  isOpen: false,
  openSearch: () => undefined,
  closeSearch: () => undefined,
  toggleSearch: () => undefined,
  registerPageField: () => undefined,
});

export function useMessageSearch(): MessageSearchValue {
  return useContext(MessageSearchContext);
}

const NO_ROOMS: readonly string[] = [];

/** The search overlay over every protected screen, opened and closed with Cmd+K or Ctrl+K. */
export function MessageSearchProvider({ children }: { children?: ReactNode }) {
  const router = useRouter();
  const pathname = usePathname();
  const small = useScreenSm();
  const [scope, setScope] = useState<SearchScope | null>(null);
  const pageField = useRef<(() => void) | null>(null);

  const onSearchPage = pathname === '/q' || pathname.startsWith('/q/');
  const openSearch = useCallback(
    (wanted: Partial<SearchScope> = {}) => {
      const roomIds = wanted.roomIds ?? NO_ROOMS;
      if (small) {
        if (onSearchPage && pageField.current && roomIds.length === 0) {
          pageField.current();
          return;
        }
        router.push(getSearchRoute({ context: 'messages', filter: roomIds.length ? { channelIds: [...roomIds] } : undefined }) as never);
        return;
      }
      setScope({ roomIds, name: wanted.name });
    },
    [small, onSearchPage, router],
  );
  const closeSearch = useCallback(() => setScope(null), []);
  // A small screen has no overlay: one left open while the window narrows is not shown.
  const isOpen = scope !== null && !small;
  const toggleSearch = useCallback(() => (isOpen ? closeSearch() : openSearch()), [isOpen, closeSearch, openSearch]);
  const registerPageField = useCallback((focus: (() => void) | null) => {
    pageField.current = focus;
  }, []);

  const toggle = useRef(toggleSearch);
  useEffect(() => {
    toggle.current = toggleSearch;
  });
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const onKey = (event: KeyboardEvent) => {
      if (!isSearchShortcut(event) || event.repeat) return;
      event.preventDefault();
      toggle.current();
    };
    // Captured: a field that keeps its keys to itself (the composer, the overlay's own field) still lets it through.
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, []);

  // The in-room searches belong to the signed-in account, whose providers go with it.
  useEffect(() => () => resetRoomSearches(), []);

  const value = useMemo(() => ({ isOpen, openSearch, closeSearch, toggleSearch, registerPageField }), [isOpen, openSearch, closeSearch, toggleSearch, registerPageField]);
  return (
    <MessageSearchContext.Provider value={value}>
      {children}
      {scope && isOpen ? <SearchOverlay scope={scope} onClose={closeSearch} /> : null}
    </MessageSearchContext.Provider>
  );
}
