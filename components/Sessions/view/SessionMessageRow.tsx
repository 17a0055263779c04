import React, { useState } from 'react';
import { View } from 'react-native';

import { MessageContent, StatusRow } from '@/components/Chat/content';
import { Caption, CorvessaAvatar, SButton, Text, UserAvatar } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import { EMessageRole, type Message } from '@/lib/messages';
import { COMPOSER_TEXTS, type ComposerRow, type SessionMessage } from '@/lib/session-messages';
import { UserStore } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

import type { SessionRow } from './rows';

// One row of the session: the agent's output drawn as message content, the user's messages as bubbles with the
// state of a submission that has not been confirmed yet, and the agent's runs of steps as one activity row.

/** The room rows' avatar column, so session rows line up the same way. */
const AVATAR_PX = 36;

/** A session message in the shape the room renderers draw. */
export function toRoomMessage(message: SessionMessage): Message {
  return {
    id: message.id,
    role: message.role === 'assistant' ? EMessageRole.Assistant : EMessageRole.User,
    content: message.content,
    timestamp: message.receivedAt || message.createdAt,
    userId: message.authorId ?? undefined,
    isDeleted: message.isDeleted,
    groundingMetadata: message.groundingMetadata,
  };
}

const textOf = (message: SessionMessage) =>
  message.content
    .filter((item) => item.type === 'text' && typeof item.text === 'string')
    .map((item) => item.text as string)
    .join('\n\n');

export interface SubmissionActions {
  canRetry: boolean;
  canRetryRejected: boolean;
  retry: () => void;
  retryRejected: (requestId: string) => void;
  dismissRejected: (requestId: string) => void;
}

function UserRow({ message, actions }: { message: ComposerRow; actions: SubmissionActions }) {
  const theme = useTheme();
  const submission = message.submission;
  const queued = !message.receivedAt;
  const me = UserStore.getItem() as { id?: string; name?: string; picture?: string } | undefined;
  return (
    <View style={{ flexDirection: 'row-reverse', gap: space(3), alignItems: 'flex-start' }} testID={submission ? `session-submission-${submission.status}` : `session-user-message-${message.id}`}>
      <UserAvatar size="small" name={me && (!message.authorId || message.authorId === me.id) ? me.name : null} picture={me && (!message.authorId || message.authorId === me.id) ? me.picture : null} />
      <View style={{ maxWidth: '80%', gap: space(1), alignItems: 'flex-end' }}>
        <View
          style={{
            backgroundColor: theme.panel.card,
            borderColor: theme.border.subtle,
            borderWidth: 1,
            borderRadius: px(theme.borderRadius.large),
            paddingHorizontal: space(3),
            paddingVertical: space(2),
            opacity: queued ? 0.75 : 1,
          }}
        >
          {message.isDeleted ? <Caption>{t('chats:workSession.deleted', 'This message was deleted.')}</Caption> : <Markdown content={textOf(message)} compact />}
        </View>
        {submission?.status === 'unconfirmed' ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap', justifyContent: 'flex-end' }}>
            <Text size="xsmall" intent="error">
              {COMPOSER_TEXTS.unconfirmed()}
            </Text>
            <SButton size="xxsmall" variant="outline" label={t('chats:workSession.retry', 'Retry')} disabled={!actions.canRetry} onPress={actions.retry} testID="session-submission-retry" />
          </View>
        ) : submission?.status === 'rejected' ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap', justifyContent: 'flex-end' }}>
            <Text size="xsmall" intent="error">
              {t('chats:workSession.composer.rejected', 'This message was not sent.')}
            </Text>
            <SButton size="xxsmall" variant="outline" label={t('chats:workSession.retry', 'Retry')} disabled={!actions.canRetryRejected} onPress={() => actions.retryRejected(submission.requestId)} />
            <SButton size="xxsmall" variant="ghost" label={t('chats:workSession.dismiss', 'Dismiss')} onPress={() => actions.dismissRejected(submission.requestId)} />
          </View>
        ) : submission || queued ? (
          <Caption>{submission?.status === 'pending' ? t('chats:workSession.composer.sending', 'Sending…') : t('chats:workSession.queued', 'Queued')}</Caption>
        ) : null}
      </View>
    </View>
  );
}

function AgentRow({ message }: { message: ComposerRow }) {
  const room = React.useMemo(() => toRoomMessage(message), [message]);
  return (
    <View style={{ flexDirection: 'row', gap: space(3), alignItems: 'flex-start' }} testID={message.isStreaming ? 'session-streaming-row' : `session-agent-message-${message.id}`}>
      <View style={{ width: AVATAR_PX }}>
        <CorvessaAvatar size="small" />
      </View>
      <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
        {message.unavailable ? (
          <Caption>{t('chats:workSession.unavailable', 'This output is unavailable.')}</Caption>
        ) : (
          <MessageContent message={room} writable={false} readOnly streaming={!!message.isStreaming} working={!!message.isStreaming} />
        )}
      </View>
    </View>
  );
}

function ActivityRow({ row }: { row: Extract<SessionRow, { kind: 'activity' }> }) {
  const [expanded, setExpanded] = useState(false);
  const detail = row.running ? t('chats:content.working', 'Working...') : t('chats:content.actions', '{{count}} actions', { count: row.count });
  return (
    <View style={{ flexDirection: 'row', gap: space(3) }} testID="session-activity-row">
      <View style={{ width: AVATAR_PX }} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <StatusRow
          label={row.summary}
          status={row.failed ? 'failed' : row.running ? 'running' : 'completed'}
          detail={detail}
          expandable
          expanded={expanded}
          onToggle={() => setExpanded((value) => !value)}
        >
          {row.messages.map((message) => (
            <MessageContent key={message.id} message={toRoomMessage(message)} writable={false} readOnly working={row.running} streaming={!!message.isStreaming} />
          ))}
        </StatusRow>
      </View>
    </View>
  );
}

function Divider() {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }} testID="session-divider">
      <View style={{ flex: 1, height: 1, backgroundColor: theme.border.subtle }} />
      <Caption>{t('chats:workSession.divider', 'Session')}</Caption>
      <View style={{ flex: 1, height: 1, backgroundColor: theme.border.subtle }} />
    </View>
  );
}

export function SessionRowView({ row, actions }: { row: SessionRow; actions: SubmissionActions }) {
  switch (row.kind) {
    case 'divider':
      return <Divider />;
    case 'activity':
      return <ActivityRow row={row} />;
    case 'trigger':
      return (
        <View testID="session-trigger-message">
          {row.message.role === 'user' ? <UserRow message={row.message} actions={actions} /> : <AgentRow message={row.message} />}
        </View>
      );
    case 'message':
      return row.message.role === 'user' ? <UserRow message={row.message} actions={actions} /> : <AgentRow message={row.message} />;
  }
}
