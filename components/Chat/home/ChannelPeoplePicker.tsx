import React, { useMemo, useState } from 'react';
import { Pressable, TextInput as RNTextInput, View } from 'react-native';

import { isEmailAddress, usePeopleSearch } from '@/components/Chat/dm';
import { Caption, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { UserStore } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

import { BULK_ADD_MAX, parseEmailList } from './emailList';

export interface PickedPerson {
  /** A user id, or the address for an invitation. */
  key: string;
  userId?: string;
  email?: string;
  name: string;
  invite: boolean;
}

interface Option {
  key: string;
  label: string;
  note?: string;
  people: PickedPerson[];
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

/** The create-channel dialog's people field: search, a typed address as an invitation, or a pasted list. */
export function ChannelPeoplePicker({ value, onChange }: { value: PickedPerson[]; onChange: (people: PickedPerson[]) => void }) {
  const theme = useTheme();
  const [text, setText] = useState('');
  const search = usePeopleSearch(text);
  const me = currentUserId();
  const full = value.length >= BULK_ADD_MAX;
  const taken = useMemo(() => new Set(value.flatMap((p) => [p.key, p.userId, p.email].filter(Boolean) as string[])), [value]);

  const list = useMemo(() => parseEmailList(text), [text]);
  const fresh = list.filter((email) => !taken.has(email));
  const options = useMemo<Option[]>(() => {
    if (list.length > 0) {
      if (fresh.length === 0) return [];
      const people = fresh.map((email) => ({ key: email, email, name: email, invite: true }));
      return [{ key: 'list', label: t('home.picker.addList', 'Add everyone in this list to the channel'), note: t('home.picker.addCount', 'Add {{count}} people', { count: people.length }), people }];
    }
    const typed = text.trim().toLowerCase();
    if (!typed || search.answeredFor !== text.trim()) return [];
    const found = (search.data ?? []).filter((p) => p.userId !== me && !taken.has(p.userId));
    const out: Option[] = [];
    if (isEmailAddress(typed) && !taken.has(typed) && !(search.data ?? []).some((p) => p.email?.toLowerCase() === typed)) {
      out.push({ key: `invite-${typed}`, label: `${t('home.picker.add', 'Add')} "${typed}"`, note: t('home.picker.invite', 'Send invite to join this channel'), people: [{ key: typed, email: typed, name: typed, invite: true }] });
    }
    for (const p of found) {
      out.push({ key: p.userId, label: p.name || p.email || p.userId, note: p.email, people: [{ key: p.userId, userId: p.userId, email: p.email, name: p.name || p.email || p.userId, invite: false }] });
    }
    return out;
  }, [list.length, fresh, text, search.answeredFor, search.data, me, taken]);

  const choose = (option: Option) => {
    onChange([...value, ...option.people].slice(0, BULK_ADD_MAX));
    setText('');
  };

  let message: string | null = null;
  if (full) message = t('home.picker.max', 'You can add up to {{max}} people at a time', { max: BULK_ADD_MAX });
  else if (list.length > 0 && fresh.length === 0) message = t('home.picker.allAdded', 'Everyone in this list is already added');
  else if (text.trim() && search.answeredFor === text.trim() && options.length === 0) message = t('home.picker.none', 'No results found');

  return (
    <View style={{ gap: space(2) }} testID="channel-people-picker">
      <RNTextInput
        value={text}
        editable={!full}
        onChangeText={setText}
        placeholder={t('home.picker.placeholder', 'Add people or search members')}
        placeholderTextColor={theme.secondary}
        accessibilityLabel={t('home.picker.placeholder', 'Add people or search members')}
        style={{ height: 36, paddingHorizontal: space(3), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle, color: theme.primary, fontSize: 14 }}
      />
      {message ? <Caption>{message}</Caption> : null}
      {options.length > 0 ? (
        <View style={{ borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle, padding: space(1), maxHeight: 200 }}>
          {options.map((option) => (
            <Pressable key={option.key} accessibilityRole="button" onPress={() => choose(option)} style={({ pressed }) => ({ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: pressed ? theme.color.gray[10] : 'transparent' })}>
              <UserAvatar name={option.label} size="small" />
              <View style={{ flex: 1, minWidth: 0 }}>
                <Text numberOfLines={1}>{option.label}</Text>
                {option.note ? <Caption numberOfLines={1}>{option.note}</Caption> : null}
              </View>
            </Pressable>
          ))}
        </View>
      ) : null}
      {value.length > 0 ? (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1) }}>
          {value.map((person) => (
            <View key={person.key} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), height: 24, borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.gray[10] }}>
              <Text size="small" numberOfLines={1}>
                {person.name}
              </Text>
              <Pressable accessibilityRole="button" accessibilityLabel={t('chat.dm.removeRecipient', 'Remove {{name}}', { name: person.name })} onPress={() => onChange(value.filter((p) => p.key !== person.key))}>
                <Icon name="x" size="xsmall" intent="secondary" />
              </Pressable>
            </View>
          ))}
        </View>
      ) : null}
    </View>
  );
}
