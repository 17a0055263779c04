import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Platform, Pressable, View, useWindowDimensions, type TextInput as RNTextInput, type ViewStyle } from 'react-native';

import { Caption } from '@/components/kit';
import { t } from '@/lib/i18n';
import {
  clampSearchQuery,
  cycleSearchMode,
  initialSearchMode,
  offeredModeOrAll,
  offeredSearchModes,
  QUERY_DEBOUNCE_MS,
  searchResultKey,
  useDebouncedValue,
  type FilterOption,
  type SearchChatScope,
  type SearchMode,
  type SearchPageContext,
} from '@/lib/search';
import { getShadowCss, px, space, useTheme } from '@/lib/theme';

import { FilterBar } from './FilterBar';
import { ModeTabs } from './ModeTabs';
import { RecentSearches } from './RecentSearches';
import { SearchBody } from './SearchBody';
import { SearchInput } from './SearchInput';
import { caretCanMove, isMacPlatform } from './keys';
import { useModeSearches } from './useModeSearches';
import { useOpenSearchResult } from './useOpenSearchResult';

export const OVERLAY_MAX_WIDTH = 960;
const COLUMNS_MIN_WIDTH = 720;

export interface SearchScope {
  roomIds: readonly string[];
  /** The rooms' name for the "In:" mode. */
  name?: string;
}

const fixed = (Platform.OS === 'web' ? 'fixed' : 'absolute') as ViewStyle['position'];

export function pageContextOf(mode: SearchMode): SearchPageContext {
  return mode === 'in' ? 'messages' : mode;
}

function Hint({ keys, label }: { keys: string; label: string }) {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
      <View style={{ paddingHorizontal: space(1), borderRadius: px(theme.borderRadius.xsmall), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle }}>
        <Caption>{keys}</Caption>
      </View>
      <Caption>{label}</Caption>
    </View>
  );
}

/** The search overlay: the field, the modes, the results and the key hints, over the current screen. */
export function SearchOverlay({ scope, onClose }: { scope: SearchScope; onClose: () => void }) {
  const theme = useTheme();
  const window = useWindowDimensions();
  // The "in" rooms start as the rooms the search was opened for; the filter bar changes them.
  const [rooms, setRooms] = useState<FilterOption[]>(() => scope.roomIds.map((id) => ({ id, name: scope.name || t('search:result.channel', 'Channel') })));
  const roomIds = useMemo(() => rooms.map((room) => room.id), [rooms]);
  const [fromIds, setFromIds] = useState<string[]>([]);
  const [text, setText] = useState('');
  const query = useDebouncedValue(text, QUERY_DEBOUNCE_MS).trim();
  const [mode, setModeState] = useState<SearchMode>(() => initialSearchMode(scope.roomIds));
  const [chatScope, setChatScope] = useState<SearchChatScope>('MEMBER');
  // A selection belongs to the results it was made in: a new query or mode starts with none.
  const [selection, setSelection] = useState({ key: '', index: -1 });
  const input = useRef<RNTextInput>(null);

  const modes = offeredSearchModes(roomIds);
  const setMode = useCallback(
    (next: SearchMode) => {
      const offered = offeredModeOrAll(next, roomIds);
      if (offered === 'chats') setChatScope('MEMBER');
      setModeState(offered);
    },
    [roomIds],
  );

  const modeSearches = useModeSearches({ mode, query, roomIds, chatScope, fromIds });
  const changeRooms = useCallback((next: FilterOption[]) => {
    setRooms(next);
    setModeState((current) => (next.length ? 'in' : current === 'in' ? 'all' : current));
  }, []);
  const scopeName = rooms.map((room) => room.name).join(', ') || t('search:result.channel', 'Channel');
  const messageMode = mode === 'all' || mode === 'in' || mode === 'messages';
  const rows = modeSearches.rows;
  const selectionKey = `${mode}\u0000${query}`;
  const selected = selection.key === selectionKey ? selection.index : -1;
  const setSelected = useCallback((next: (at: number) => number) => setSelection({ key: selectionKey, index: next(selected) }), [selectionKey, selected]);

  const routeState = useMemo(
    () => ({
      q: query,
      context: pageContextOf(mode),
      filter: { ...(mode === 'in' ? { channelIds: [...roomIds] } : {}), ...(fromIds.length ? { from: fromIds } : {}) },
      chatScope: mode === 'chats' ? chatScope : null,
    }),
    [query, mode, roomIds, chatScope, fromIds],
  );
  const open = useOpenSearchResult(routeState, onClose);

  // Keys while the overlay is open: they belong to it, not to the screen below.
  const latest = { mode, rows, selected, setSelected, isTeam: modeSearches.isTeam, open, setMode, onClose, roomIds };
  const state = useRef(latest);
  useEffect(() => {
    state.current = latest;
  });
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const onKey = (event: KeyboardEvent) => {
      const s = state.current;
      if (event.key === 'Escape') {
        event.preventDefault();
        s.onClose();
      } else if (event.key === 'Tab') {
        event.preventDefault();
        s.setMode(cycleSearchMode(s.mode, s.roomIds, event.shiftKey ? -1 : 1));
      } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        if (s.rows.length === 0) return;
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        s.setSelected((at) => (at + step + s.rows.length + (at < 0 && step < 0 ? 1 : 0)) % s.rows.length);
      } else if (event.key === 'Enter') {
        const row = s.rows[s.selected];
        if (!row) return;
        event.preventDefault();
        void s.open(row);
      } else if ((event.key === 'ArrowRight' || event.key === 'ArrowLeft') && s.mode === 'chats' && s.isTeam) {
        if (event.isComposing) return;
        const right = event.key === 'ArrowRight';
        if (caretCanMove(event.target, right ? 'right' : 'left')) return;
        setChatScope(right ? 'DISCOVER' : 'MEMBER');
      }
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, []);

  const width = Math.min(OVERLAY_MAX_WIDTH, window.width - space(8));
  const selectedKey = rows[selected] ? searchResultKey(rows[selected]) : null;
  const mod = isMacPlatform() ? 'Cmd' : 'Ctrl';

  return (
    <View style={{ position: fixed, top: 0, left: 0, right: 0, bottom: 0, zIndex: 1000 }} testID="search-overlay-layer">
      <Pressable accessibilityLabel={t('search:overlay.close', 'Close search')} onPress={onClose} style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, backgroundColor: theme.backdrop }} />
      <View
        testID="search-overlay"
        role="dialog"
        aria-modal
        accessibilityLabel={t('search:overlay.label', 'Search')}
        style={{
          position: 'absolute',
          top: window.height * 0.1,
          alignSelf: 'center',
          width,
          minHeight: window.height * 0.6,
          maxHeight: window.height * 0.8,
          backgroundColor: theme.panel.overlay,
          borderRadius: px(theme.borderRadius.medium),
          borderWidth: px(theme.borderWidth.thin),
          borderColor: theme.border.subtle,
          overflow: 'hidden',
          ...(getShadowCss(theme, 'high') as ViewStyle),
        }}
      >
        <View style={{ paddingTop: space(3), gap: space(2), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}>
          <SearchInput ref={input} testID="search-overlay-input" value={text} onChangeText={(value) => setText(clampSearchQuery(value))} autoFocus placeholder={t('search:overlay.placeholder', 'Search messages, chats, people and artifacts...')} />
          <ModeTabs modes={modes} mode={mode} scope={scopeName} onChange={setMode} />
          {messageMode ? <FilterBar fromIds={fromIds} onFromChange={setFromIds} rooms={rooms} onRoomsChange={changeRooms} messages={modeSearches.searches.messages.results} /> : null}
        </View>
        <View style={{ flex: 1, minHeight: 0 }}>
          <SearchBody
            mode={mode}
            query={query}
            modeSearches={modeSearches}
            selectedKey={selectedKey}
            onPress={(row) => void open(row)}
            onModeChange={setMode}
            chatScope={chatScope}
            onChatScopeChange={setChatScope}
            columns={width >= COLUMNS_MIN_WIDTH}
            idle={<RecentSearches onPick={(picked) => setText(picked)} />}
          />
        </View>
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(4), paddingHorizontal: space(4), paddingVertical: space(2), borderTopWidth: px(theme.borderWidth.thin), borderTopColor: theme.border.subtle }}>
          <Hint keys="Esc" label={t('search:hints.close', 'to close')} />
          <Hint keys="↑ ↓ ↵" label={t('search:hints.select', 'to select')} />
          <Hint keys="Tab" label={t('search:hints.tabs', 'to switch tabs')} />
          <Hint keys={`${mod} K`} label={t('search:hints.search', 'to search')} />
        </View>
      </View>
    </View>
  );
}
