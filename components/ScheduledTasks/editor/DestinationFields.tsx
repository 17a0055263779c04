import React, { useMemo, useState } from 'react';
import { View } from 'react-native';

import { Caption, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { roomDisplayName, useChannelList, useGetRoomMeta } from '@/lib/rooms';
import { space } from '@/lib/theme';

import { type DestinationDraft, type DestinationKind } from './draft';
import type { DraftProblem } from './problems';
import { destinationFromLink } from './destinationLink';
import { FieldRow, Segmented, Select } from './fields';

const kindLabel = (kind: DestinationKind): string =>
  ({
    existing: t('scheduledTasks.editor.destination.existing', 'A thread or channel'),
    newThread: t('scheduledTasks.editor.destination.newThread', 'A new thread for each run'),
    match: t('scheduledTasks.editor.destination.match', 'The newest matching message'),
  })[kind];

export interface DestinationFieldsProps {
  workspaceId: string;
  value: DestinationDraft;
  problems: readonly DraftProblem[];
  showProblems: boolean;
  onChange: (next: DestinationDraft) => void;
}

export function DestinationFields({ workspaceId, value, problems, showProblems, onChange }: DestinationFieldsProps) {
  const [query, setQuery] = useState('');
  const [link, setLink] = useState('');
  const [linkError, setLinkError] = useState<string | null>(null);
  const rooms = useChannelList(workspaceId, 'all');
  const chosen = useGetRoomMeta(value.channelId);
  const shown = (problem: DraftProblem) => showProblems && problems.includes(problem);

  const options = useMemo(() => {
    const needle = query.trim().toLowerCase();
    const out = rooms.rooms
      .map((room) => ({ value: room.id, label: roomDisplayName(room) || room.displayName || room.id }))
      .filter((o) => !needle || o.label.toLowerCase().includes(needle));
    if (value.channelId && !out.some((o) => o.value === value.channelId)) {
      out.unshift({ value: value.channelId, label: (chosen.data && roomDisplayName(chosen.data)) || value.channelId });
    }
    return out;
  }, [rooms.rooms, query, value.channelId, chosen.data]);

  const roomPicker = (
    <View style={{ gap: space(2) }}>
      <View style={{ flexDirection: 'row', gap: space(2), alignItems: 'center', flexWrap: 'wrap' }}>
        <Select
          testID="task-editor-room"
          label={t('scheduledTasks.editor.destination.room', 'Conversation')}
          placeholder={t('scheduledTasks.editor.destination.chooseRoom', 'Choose a conversation')}
          value={value.channelId}
          options={options}
          onChange={(channelId) => onChange({ ...value, channelId, threadRootId: channelId === value.channelId ? value.threadRootId : null })}
        />
        <TextInput
          testID="task-editor-room-search"
          size="small"
          value={query}
          onChangeText={setQuery}
          placeholder={t('scheduledTasks.editor.destination.searchRooms', 'Filter conversations')}
          accessibilityLabel={t('scheduledTasks.editor.destination.searchRooms', 'Filter conversations')}
          leftIcon="search"
          containerStyle={{ flex: 1, minWidth: 160 }}
        />
      </View>
      {shown('destination') ? <Caption intent="error">{t('scheduledTasks.editor.destination.required', 'Choose where the task posts.')}</Caption> : null}
    </View>
  );

  return (
    <View style={{ gap: space(3) }}>
      <Segmented
        testID="task-editor-destination"
        label={t('scheduledTasks.editor.destination.label', 'Post to')}
        value={value.kind}
        options={(['existing', 'newThread', 'match'] as DestinationKind[]).map((kind) => ({ value: kind, label: kindLabel(kind) }))}
        onChange={(kind) => onChange({ ...value, kind })}
      />
      {value.kind === 'existing' ? (
        <>
          {roomPicker}
          <TextInput
            testID="task-editor-link"
            size="small"
            label={t('scheduledTasks.editor.destination.link', 'Or paste a link')}
            value={link}
            autoCapitalize="none"
            placeholder={t('scheduledTasks.editor.destination.linkPlaceholder', 'A link to a thread or channel')}
            onChangeText={(text) => {
              setLink(text);
              const parsed = destinationFromLink(text);
              if (!text.trim()) setLinkError(null);
              else if (!parsed) setLinkError(t('scheduledTasks.editor.destination.badLink', 'This is not a link to a thread or channel.'));
              else {
                setLinkError(null);
                onChange({ ...value, channelId: parsed.channelId, threadRootId: parsed.threadRootId });
              }
            }}
            error={linkError ?? undefined}
          />
          {value.threadRootId ? <Caption testID="task-editor-thread-root">{t('scheduledTasks.editor.destination.inThread', 'Posts as a reply in the linked thread.')}</Caption> : null}
        </>
      ) : null}
      {value.kind === 'newThread' ? <Caption>{t('scheduledTasks.editor.destination.newThreadHint', 'Each run starts a new private thread with you and Corvessa.')}</Caption> : null}
      {value.kind === 'match' ? (
        <>
          {roomPicker}
          <FieldRow>
            <TextInput
              testID="task-editor-match-words"
              size="small"
              label={t('scheduledTasks.editor.destination.words', 'Words the message contains')}
              value={value.threadQuery}
              onChangeText={(threadQuery) => onChange({ ...value, threadQuery })}
              error={shown('matchWords') ? t('scheduledTasks.editor.destination.wordsRequired', 'Enter the words to look for.') : undefined}
            />
          </FieldRow>
          <TextInput
            testID="task-editor-match-window"
            size="small"
            label={t('scheduledTasks.editor.destination.window', 'Look back (hours)')}
            value={value.threadWindowHours}
            keyboardType="numeric"
            onChangeText={(threadWindowHours) => onChange({ ...value, threadWindowHours })}
            helperText={t('scheduledTasks.editor.destination.windowHint', 'A run with no matching message is skipped.')}
            containerStyle={{ width: 220 }}
          />
        </>
      ) : null}
    </View>
  );
}
