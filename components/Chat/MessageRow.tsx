import React, { memo } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, CorvessaAvatar, Text, UserAvatar } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { EMessageRole, isResponseSlotId, type Message } from '@/lib/messages';
import { px, space, useTheme } from '@/lib/theme';

// One message of the interim room view: author, time, the markdown of its text items and, for the user's own sent
// messages, an "Edit" action. The full message item (grouping, reactions, replies, actions) comes with the list.

export function messageText(message: Pick<Message, 'content'>): string {
  return (message.content ?? [])
    .filter((item) => item.type === 'text' && typeof item.text === 'string' && (!item.msgType || item.msgType === 'answer'))
    .map((item) => item.text as string)
    .join('\n');
}

function fileNames(message: Message): string[] {
  return (message.content ?? [])
    .filter((item) => item.type === 'file' || item.type === 'media')
    .map((item) => String(item.fileName ?? item.storagePath ?? item.attachmentId ?? ''))
    .filter(Boolean);
}

export interface MessageRowProps {
  message: Message;
  isOwn: boolean;
  canEdit: boolean;
  isEditing: boolean;
  roomId: string;
  onEdit: (message: Message) => void;
}

export const MessageRow = memo(function MessageRow({ message, isOwn, canEdit, isEditing, roomId, onEdit }: MessageRowProps) {
  const theme = useTheme();
  const { formatTimestampToTime } = useDatetimeFormatters();
  const assistant = message.role === EMessageRole.Assistant || message.role === 'assistant';
  const streaming = isResponseSlotId(message.id) || (assistant && !!message.isEphemeral);
  const text = messageText(message);
  const files = fileNames(message);
  const name = assistant ? t('chat.room.agentName', 'Corvessa') : isOwn ? t('chat.room.you', 'You') : message.userName || t('chat.room.someone', 'Someone');
  const time = message.timestamp ? formatTimestampToTime(message.timestamp) : '';
  return (
    <View
      testID={`message-row-${message.id}`}
      {...({ dataSet: { messageId: message.id, originalMessageId: message.originalMessageId ?? '' } } as object)}
      style={{
        flexDirection: 'row',
        gap: space(3),
        paddingHorizontal: space(4),
        paddingVertical: space(2),
        backgroundColor: isEditing ? theme.color.blue[5] : 'transparent',
      }}
    >
      {assistant ? <CorvessaAvatar size="small" /> : <UserAvatar size="small" name={message.userName ?? name} />}
      <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
        <View style={{ flexDirection: 'row', alignItems: 'baseline', gap: space(2) }}>
          <Text weight="semibold" numberOfLines={1}>
            {name}
          </Text>
          <Caption>{message.isEphemeral && !assistant ? t('chat.room.justNow', 'just now') : time}</Caption>
          {message.editedAt ? <Caption>{t('chat.room.edited', '(edited)')}</Caption> : null}
          <View style={{ flex: 1 }} />
          {canEdit ? (
            <Pressable
              accessibilityRole="button"
              accessibilityLabel={t('chat.room.editMessage', 'Edit message')}
              onPress={() => onEdit(message)}
              style={(state) => ({
                paddingHorizontal: space(2),
                paddingVertical: 2,
                borderRadius: px(theme.borderRadius.xsmall),
                backgroundColor: (state as { hovered?: boolean }).hovered ? theme.color.gray[10] : 'transparent',
              })}
            >
              <Caption>{t('chat.room.edit', 'Edit')}</Caption>
            </Pressable>
          ) : null}
        </View>
        {message.isDeleted ? (
          <Caption>{t('chat.room.deleted', 'This message was deleted.')}</Caption>
        ) : text ? (
          <Markdown content={text} isStreaming={streaming} roomId={roomId} />
        ) : streaming ? (
          <Caption>{t('chat.room.thinking', 'Thinking...')}</Caption>
        ) : null}
        {files.length > 0 ? (
          <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }}>
            {files.map((file) => (
              <View
                key={file}
                style={{ paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle }}
              >
                <Caption numberOfLines={1}>{file.split('/').pop()}</Caption>
              </View>
            ))}
          </View>
        ) : null}
      </View>
    </View>
  );
});
