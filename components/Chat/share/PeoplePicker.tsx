import React, { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, View, type NativeSyntheticEvent, type TextInputKeyPressEventData } from 'react-native';

import { Caption, Text, TextInput, UserAvatar } from '@/components/kit';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { BULK_ADD_MAX, isEmailAddress, newAddressesWithin, parseEmailList } from './emailList';
import { pickedFromAddress, pickedFromCandidate, type PeopleCandidate, type PickedPerson } from './types';

// The field that finds people to add: a pasted list of addresses, a typed address, or people who match the text.
// The chosen people are the caller's to show (the share dialog as pending rows, the create dialog as a list).

export const PEOPLE_SEARCH_DEBOUNCE_MS = 250;

export interface PeoplePickerProps {
  picked: readonly PickedPerson[];
  /** New people to add; the picker never offers someone already picked or excluded. */
  onPick(people: PickedPerson[]): void;
  /** People matching the text (the caller picks the source: room, workspace, contacts). */
  search(query: string): Promise<PeopleCandidate[]>;
  /** People who already have access (user ids and lower-case addresses): not offered. */
  exclude?: ReadonlySet<string>;
  max?: number;
  placeholder?: string;
  /** The note on a typed address that would be invited ("Send invite to join this channel"). */
  inviteNote?: string;
  /** The label of the offer to add a whole list of addresses. */
  listLabel?: string;
  /** Without it the field only searches (the text still goes to `onQueryChange`). */
  canAdd?: boolean;
  onQueryChange?(text: string): void;
  autoFocus?: boolean;
  testID?: string;
}

type Option =
  | { kind: 'list'; addresses: string[] }
  | { kind: 'address'; email: string; invite: boolean }
  | { kind: 'person'; candidate: PeopleCandidate };

function optionKey(option: Option): string {
  if (option.kind === 'list') return 'list';
  if (option.kind === 'address') return `address:${option.email}`;
  return `person:${option.candidate.userId ?? option.candidate.email}`;
}

export function PeoplePicker({
  picked,
  onPick,
  search,
  exclude,
  max = BULK_ADD_MAX,
  placeholder,
  inviteNote,
  listLabel,
  canAdd = true,
  onQueryChange,
  autoFocus,
  testID = 'people-picker',
}: PeoplePickerProps) {
  const theme = useTheme();
  const [text, setText] = useState('');
  const [results, setResults] = useState<{ query: string; people: PeopleCandidate[] } | null>(null);
  const [highlight, setHighlight] = useState(0);
  // The latest search function, so a caller's inline function does not restart the debounce.
  const searchRef = useRef(search);
  useEffect(() => {
    searchRef.current = search;
  }, [search]);

  const query = text.trim();
  const list = useMemo(() => (canAdd ? parseEmailList(text) : null), [canAdd, text]);
  const taken = useMemo(() => {
    const keys = new Set<string>(exclude ?? []);
    for (const person of picked) {
      if (person.userId) keys.add(person.userId);
      if (person.email) keys.add(person.email);
    }
    return keys;
  }, [exclude, picked]);
  const full = picked.length >= max;

  useEffect(() => {
    if (!canAdd || !query || list) return;
    let current = true;
    const timer = setTimeout(() => {
      searchRef.current(query).then(
        (people) => current && setResults({ query, people }),
        () => current && setResults({ query, people: [] }),
      );
    }, PEOPLE_SEARCH_DEBOUNCE_MS);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [canAdd, list, query]);

  const options = useMemo<Option[]>(() => {
    if (!canAdd || full) return [];
    if (list) {
      const fresh = list.filter((a) => !taken.has(a));
      return fresh.length ? [{ kind: 'list', addresses: fresh }] : [];
    }
    const out: Option[] = [];
    const people = results && results.query === query ? results.people : [];
    const lower = query.toLowerCase();
    if (isEmailAddress(lower) && !taken.has(lower)) {
      const known = people.find((p) => p.email?.toLowerCase() === lower);
      out.push({ kind: 'address', email: lower, invite: known ? !!known.invite || !known.userId : true });
    }
    for (const candidate of people) {
      const email = candidate.email?.toLowerCase();
      if ((candidate.userId && taken.has(candidate.userId)) || (email && taken.has(email))) continue;
      if (email && email === lower) continue;
      out.push({ kind: 'person', candidate });
    }
    return out;
  }, [canAdd, full, list, query, results, taken]);

  const active = options.length ? highlight % options.length : 0;

  const change = useCallback(
    (next: string) => {
      setText(next);
      setHighlight(0);
      onQueryChange?.(next);
    },
    [onQueryChange],
  );

  const clear = useCallback(() => change(''), [change]);

  const pickAddresses = useCallback(
    (addresses: string[]) => {
      const { added } = newAddressesWithin(addresses, taken, picked.length, max);
      if (added.length) onPick(added.map((email) => pickedFromAddress(email)));
      clear();
    },
    [clear, max, onPick, picked.length, taken],
  );

  const choose = useCallback(
    (option: Option | undefined) => {
      if (!option) return;
      if (option.kind === 'list') pickAddresses(option.addresses);
      else if (option.kind === 'address') {
        const known = results?.people.find((p) => p.email?.toLowerCase() === option.email && p.userId);
        onPick([known ? pickedFromCandidate(known) : pickedFromAddress(option.email, option.invite)]);
        clear();
      } else {
        onPick([pickedFromCandidate(option.candidate)]);
        clear();
      }
    },
    [clear, onPick, pickAddresses, results],
  );

  // A pasted list becomes rows at once; a list typed by hand is offered until it is chosen.
  const onChangeText = useCallback(
    (next: string) => {
      const pasted = canAdd && next.length - text.length > 1 ? parseEmailList(next) : null;
      if (pasted && !full) {
        const fresh = pasted.filter((a) => !taken.has(a));
        if (fresh.length) {
          pickAddresses(fresh);
          return;
        }
      }
      change(next);
    },
    [canAdd, change, full, pickAddresses, taken, text.length],
  );

  const onKeyPress = useCallback(
    (event: NativeSyntheticEvent<TextInputKeyPressEventData>) => {
      const key = event.nativeEvent.key;
      if (!options.length) return;
      if (key === 'ArrowDown' || key === 'ArrowUp') {
        event.preventDefault?.();
        const step = key === 'ArrowDown' ? 1 : -1;
        setHighlight((h) => (h + step + options.length) % options.length);
      } else if (key === 'Escape') clear();
    },
    [clear, options.length],
  );

  let notice: string | null = null;
  if (canAdd && query) {
    if (full) notice = t('rooms:share.picker.limit', 'You can add up to {{max}} people at a time', { max });
    else if (list && options.length === 0) notice = t('rooms:share.picker.listAdded', 'Everyone in this list is already added');
    else if (!list && options.length === 0 && results?.query === query) notice = t('rooms:share.picker.noResults', 'No results found');
  } else if (canAdd && full) notice = t('rooms:share.picker.limit', 'You can add up to {{max}} people at a time', { max });

  return (
    <View testID={testID} style={{ gap: space(1) }}>
      <TextInput
        testID={`${testID}-input`}
        value={text}
        onChangeText={onChangeText}
        onKeyPress={onKeyPress}
        onSubmitEditing={() => (options.length ? choose(options[active]) : query && isEmailAddress(query) ? pickAddresses([query.toLowerCase()]) : undefined)}
        placeholder={placeholder ?? (canAdd ? t('rooms:share.picker.placeholder', 'Add people or search members') : t('rooms:share.picker.searchOnly', 'Search members'))}
        leftIcon="search"
        autoFocus={autoFocus}
        autoCapitalize="none"
        autoCorrect={false}
        accessibilityLabel={placeholder ?? t('rooms:share.picker.placeholder', 'Add people or search members')}
      />
      {options.length ? (
        <View
          testID={`${testID}-options`}
          accessibilityRole="menu"
          style={{ borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, borderRadius: px(theme.borderRadius.small), overflow: 'hidden' }}
        >
          {options.map((option, index) => (
            <OptionRow key={optionKey(option)} option={option} active={index === active} inviteNote={inviteNote} listLabel={listLabel} onPress={() => choose(option)} />
          ))}
        </View>
      ) : null}
      {notice ? (
        <Caption testID={`${testID}-notice`} style={{ paddingHorizontal: space(1) }}>
          {notice}
        </Caption>
      ) : null}
    </View>
  );
}

function OptionRow({ option, active, inviteNote, listLabel, onPress }: { option: Option; active: boolean; inviteNote?: string; listLabel?: string; onPress(): void }) {
  const theme = useTheme();
  let title: string;
  let note: string | null = null;
  let name: string | undefined;
  let picture: string | null | undefined;
  if (option.kind === 'list') {
    title = listLabel ?? t('rooms:share.picker.addList', 'Add everyone in this list to the channel');
    note = t('rooms:share.picker.addCount', 'Add {{count}} people', { count: option.addresses.length });
    name = '@';
  } else if (option.kind === 'address') {
    title = t('rooms:share.picker.addAddress', 'Add "{{email}}"', { email: option.email });
    note = option.invite ? (inviteNote ?? t('rooms:share.picker.inviteNote', 'Send invite to join this channel')) : null;
    name = option.email;
  } else {
    const c = option.candidate;
    title = c.name || c.email || '';
    const from = c.workspaceName ? t('rooms:share.picker.fromWorkspace', 'From {{workspace}}', { workspace: c.workspaceName }) : null;
    note = [c.email && c.email !== title ? c.email : null, from].filter(Boolean).join(' · ') || null;
    name = c.name || c.email || undefined;
    picture = c.picture;
  }
  return (
    <Pressable
      accessibilityRole="menuitem"
      accessibilityState={{ selected: active }}
      onPress={onPress}
      style={(state) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        paddingHorizontal: space(3),
        paddingVertical: space(2),
        backgroundColor: active || (state as { hovered?: boolean }).hovered ? theme.activeHover : 'transparent',
      })}
    >
      <UserAvatar size="xsmallplus" name={name} picture={picture ?? null} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text ellipsis weight="medium">
          {title}
        </Text>
        {note ? <Caption ellipsis>{note}</Caption> : null}
      </View>
    </Pressable>
  );
}
