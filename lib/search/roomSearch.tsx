import React, { createContext, useCallback, useContext, useMemo, useSyncExternalStore, type ReactNode } from 'react';

import { QUERY_DEBOUNCE_MS } from './constants';
import type { SearchPageContext, SearchUrlFilter } from './route';
import { clampSearchQuery } from './text';
import type { SearchArtifactType, SearchChatScope, SearchChatType } from './types';
import { useDebouncedValue } from './useDebouncedValue';

// The search a room view opens inside itself, one per screen, scope and room, in memory only.

export const MAX_ROOM_SEARCHES = 20;

export interface RoomSearchState {
  isOpen: boolean;
  query: string;
  filter: SearchUrlFilter;
  context: SearchPageContext;
  chatScope: SearchChatScope;
  chatType?: SearchChatType;
  peopleSource?: 'MEMBERS' | 'CONTACTS';
  artifactsType?: SearchArtifactType;
}

const states = new Map<string, RoomSearchState>();
const listeners = new Set<() => void>();
const notify = () => listeners.forEach((listener) => listener());

export function roomSearchKey(screen: string, roomId: string, scope = 'channel'): string {
  return `${screen}\u0000${scope}\u0000${roomId}`;
}

function initialState(roomId: string): RoomSearchState {
  return { isOpen: false, query: '', filter: { channelIds: [roomId] }, context: 'messages', chatScope: 'MEMBER' };
}

export function getRoomSearchState(key: string, roomId: string): RoomSearchState {
  return states.get(key) ?? initialState(roomId);
}

/** Changes one state; the least recently changed are dropped beyond the limit. */
export function updateRoomSearch(key: string, roomId: string, patch: Partial<RoomSearchState>): void {
  const next = { ...getRoomSearchState(key, roomId), ...patch };
  states.delete(key);
  states.set(key, next);
  while (states.size > MAX_ROOM_SEARCHES) states.delete(states.keys().next().value as string);
  notify();
}

export function resetRoomSearches(): void {
  states.clear();
  notify();
}

export function roomSearchCount(): number {
  return states.size;
}

const ScreenContext = createContext<string>('default');

/** Names the screen whose room views keep their own searches. */
export function RoomSearchProvider({ screen, children }: { screen: string; children?: ReactNode }) {
  return <ScreenContext.Provider value={screen}>{children}</ScreenContext.Provider>;
}

export interface RoomSearch extends RoomSearchState {
  debouncedQuery: string;
  open: () => void;
  close: () => void;
  toggle: () => void;
  setQuery: (text: string) => void;
  update: (patch: Partial<RoomSearchState>) => void;
}

export function useRoomSearch(roomId: string, scope = 'channel'): RoomSearch {
  const screen = useContext(ScreenContext);
  const key = roomSearchKey(screen, roomId, scope);
  const subscribe = useCallback((listener: () => void) => {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  }, []);
  const read = useCallback(() => states.get(key), [key]);
  const stored = useSyncExternalStore(subscribe, read, read);
  const state = useMemo(() => stored ?? initialState(roomId), [stored, roomId]);
  const debouncedQuery = useDebouncedValue(state.query, QUERY_DEBOUNCE_MS).trim();
  const update = useCallback((patch: Partial<RoomSearchState>) => updateRoomSearch(key, roomId, patch), [key, roomId]);
  const open = useCallback(() => update({ isOpen: true }), [update]);
  const close = useCallback(() => update({ isOpen: false }), [update]);
  const toggle = useCallback(() => update({ isOpen: !getRoomSearchState(key, roomId).isOpen }), [update, key, roomId]);
  const setQuery = useCallback((text: string) => update({ query: clampSearchQuery(text) }), [update]);
  return { ...state, debouncedQuery, open, close, toggle, setQuery, update };
}
