import React, { useMemo, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Caption, SButton, Text, TextInput } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { CORVESSA_ID } from '@/lib/messages';
import {
  canonicalIds,
  FROM_PEOPLE_FILTER,
  fromFilterFailed,
  fromFilterOptions,
  IN_FILTER_PAGE_SIZE,
  QUERY_DEBOUNCE_MS,
  useDebouncedValue,
  useUnifiedSearch,
  type FilterOption,
  type SearchResult,
} from '@/lib/search';
import { UserStore } from '@/lib/storage';
import { getPressableStyle, px, space, useTheme } from '@/lib/theme';

type Picker = 'from' | 'in' | null;

export interface FilterBarProps {
  fromIds: readonly string[];
  onFromChange: (ids: string[]) => void;
  rooms: readonly FilterOption[];
  onRoomsChange: (rooms: FilterOption[]) => void;
  /** The messages shown, whose authors the "from" list offers while nothing is typed. */
  messages: readonly SearchResult[];
}

function currentUser(): FilterOption | null {
  try {
    const user = UserStore.getItem();
    if (!user?.id) return null;
    const name = typeof user.name === 'string' && user.name ? user.name : String(user.email ?? user.id);
    return { id: user.id, name: t('search:filter.you', '{{name}} (you)', { name }), detail: typeof user.email === 'string' ? user.email : null };
  } catch {
    return null;
  }
}

function OptionRow({ option, checked, onToggle }: { option: FilterOption; checked: boolean; onToggle: () => void }) {
  const theme = useTheme();
  return (
    <Pressable
      accessibilityRole="checkbox"
      aria-checked={checked}
      onPress={onToggle}
      style={(state) => [
        { flexDirection: 'row', alignItems: 'center', gap: space(2), paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(theme.borderRadius.xsmall) },
        getPressableStyle(theme, state as { hovered?: boolean; pressed?: boolean }),
      ]}
    >
      <Icon name={checked ? 'check-checkbox' : 'square'} size="small" intent={checked ? 'primary' : 'secondary'} />
      <Text numberOfLines={1} style={{ flex: 1 }}>
        {option.name}
      </Text>
      {option.detail ? <Caption numberOfLines={1}>{option.detail}</Caption> : null}
    </Pressable>
  );
}

function PickerPanel({ kind, props }: { kind: 'from' | 'in'; props: FilterBarProps }) {
  const theme = useTheme();
  const [text, setText] = useState('');
  const query = useDebouncedValue(text, QUERY_DEBOUNCE_MS).trim();
  const people = useUnifiedSearch({ context: 'people', query, filters: { people: FROM_PEOPLE_FILTER }, enabled: kind === 'from' });
  const chats = useUnifiedSearch({ context: 'chats', query, filters: { chats: { scope: 'MEMBER' } }, enabled: kind === 'in', limit: IN_FILTER_PAGE_SIZE });
  const me = useMemo(() => currentUser(), []);

  let options: FilterOption[];
  let failed = false;
  if (kind === 'from') {
    options = fromFilterOptions({ query, me, agent: { id: CORVESSA_ID, name: 'Corvessa' }, people: people.results, messages: props.messages });
    failed = fromFilterFailed(people.isError, people.degradedReason, people.results);
  } else {
    const found = chats.results.filter((r) => r.channelId).map((r) => ({ id: r.channelId!, name: r.channelName || t('search:result.channel', 'Channel') }));
    const chosen = props.rooms.filter((room) => !found.some((f) => f.id === room.id));
    options = [...chosen, ...found];
    failed = chats.isError;
  }
  const selected = new Set(kind === 'from' ? props.fromIds : props.rooms.map((r) => r.id));
  const toggle = (option: FilterOption) => {
    if (kind === 'from') {
      const next = selected.has(option.id) ? props.fromIds.filter((id) => id !== option.id) : [...props.fromIds, option.id];
      props.onFromChange(canonicalIds(next));
    } else {
      const next = selected.has(option.id) ? props.rooms.filter((r) => r.id !== option.id) : [...props.rooms, option];
      const ids = new Set(canonicalIds(next.map((r) => r.id)));
      props.onRoomsChange(next.filter((r) => ids.has(r.id)));
    }
  };

  return (
    <View testID={`search-filter-${kind}-panel`} style={{ marginHorizontal: space(3), marginBottom: space(2), padding: space(2), gap: space(1), borderRadius: px(theme.borderRadius.small), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle }}>
      <TextInput
        size="small"
        value={text}
        onChangeText={setText}
        leftIcon="search"
        autoFocus
        accessibilityLabel={kind === 'from' ? t('search:filter.searchPeople', 'Search people') : t('search:filter.searchChats', 'Search chats')}
        placeholder={kind === 'from' ? t('search:filter.searchPeople', 'Search people') : t('search:filter.searchChats', 'Search chats')}
      />
      <ScrollView style={{ maxHeight: 200 }} keyboardShouldPersistTaps="handled">
        {failed ? <Caption intent="error">{t('search:filter.failed', 'Couldn’t load the list. Try again in a moment.')}</Caption> : null}
        {options.map((option) => (
          <OptionRow key={option.id} option={option} checked={selected.has(option.id)} onToggle={() => toggle(option)} />
        ))}
        {!failed && options.length === 0 ? <Caption>{kind === 'in' && !query ? t('search:filter.typeRoom', 'Type a chat’s name to find it.') : t('search:filter.none', 'No matches')}</Caption> : null}
      </ScrollView>
    </View>
  );
}

/** "From" and "In" for the message searches: canonical id lists, chosen from a people search and a room search. */
export function FilterBar(props: FilterBarProps) {
  const [open, setOpen] = useState<Picker>(null);
  const count = (n: number, label: string) => (n ? `${label} (${n})` : label);
  const any = props.fromIds.length > 0 || props.rooms.length > 0;
  return (
    <View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingHorizontal: space(3), paddingBottom: space(2) }}>
        <SButton testID="search-filter-from" size="xsmall" variant={props.fromIds.length ? 'solid' : 'outline'} intent={props.fromIds.length ? 'primary' : 'default'} rightIcon="chevron-down" label={count(props.fromIds.length, t('search:filter.from', 'From'))} onPress={() => setOpen(open === 'from' ? null : 'from')} />
        <SButton testID="search-filter-in" size="xsmall" variant={props.rooms.length ? 'solid' : 'outline'} intent={props.rooms.length ? 'primary' : 'default'} rightIcon="chevron-down" label={count(props.rooms.length, t('search:filter.in', 'In'))} onPress={() => setOpen(open === 'in' ? null : 'in')} />
        {any ? (
          <SButton
            size="xsmall"
            variant="ghost"
            label={t('search:filter.clear', 'Clear filters')}
            onPress={() => {
              props.onFromChange([]);
              props.onRoomsChange([]);
              setOpen(null);
            }}
          />
        ) : null}
      </View>
      {open ? <PickerPanel key={open} kind={open} props={props} /> : null}
    </View>
  );
}
