import { format } from 'date-fns/format';
import React from 'react';
import { Pressable, View } from 'react-native';

import { useOptionalUserProfile } from '@/components/Layout/UserProfileProvider';
import { Caption } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Tooltip } from '@/components/overlays';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { EMessageRole, type Message } from '@/lib/messages';
import { space } from '@/lib/theme';

// The time of a message with its marks: edited, sent through a webhook, sent by a scheduled task.

export interface MessageTimeLineProps {
  message: Message;
  roomId?: string;
  /** Date and time instead of the time alone (read-only views, a thread root shown in its replies). */
  withDate?: boolean;
}

function fullDateTime(ts: string, locale: ReturnType<typeof useDatetimeFormatters>['locale']): string {
  const d = new Date(ts);
  return Number.isNaN(d.getTime()) ? '' : format(d, 'PPPP p', { locale });
}

/** The label of the webhook a message came through: the service sends {keyId, label}, older records a plain text. */
export function webhookLabelOf(sentVia: unknown): string | null {
  if (sentVia && typeof sentVia === 'object') {
    const label = (sentVia as { label?: unknown }).label;
    return typeof label === 'string' && label ? label : null;
  }
  return null;
}

/** The moment the row shows: an agent task's start (its session's startedAt), else the message's time. */
export function messageTimeOf(message: Pick<Message, 'role' | 'timestamp' | 'agentSession'>): string {
  if (message.role === EMessageRole.Assistant) {
    const started = (message.agentSession as { startedAt?: unknown } | null | undefined)?.startedAt;
    if (typeof started === 'string' && started) return started;
  }
  return message.timestamp;
}

export function MessageTimeLine({ message, roomId, withDate }: MessageTimeLineProps) {
  const formatters = useDatetimeFormatters();
  const profile = useOptionalUserProfile();
  const time = messageTimeOf(message);
  const justNow = message.role === EMessageRole.User && message.isEphemeral;
  const shown = justNow ? t('chat.message.justNow', 'just now') : withDate ? formatters.formatTimestampToDateAndTime(time) : formatters.formatTimestampToTime(time);
  // Made when the tooltip opens: a list mounts a time line on every row, and few are ever hovered.
  const { locale } = formatters;
  const editedAt = message.editedAt;
  const fullText = () =>
    [fullDateTime(time, locale), editedAt ? t('chat.message.editedAt', 'Edited {{dateTime}}', { dateTime: fullDateTime(editedAt, locale) }) : null].filter(Boolean).join('\n');
  const webhook = webhookLabelOf(message.sentVia);
  const scheduled = !!message.scheduledTaskId || !!message.scheduledBy;
  const schedulerId = message.scheduledById ?? undefined;
  return (
    <View testID={`message-time-${message.id}`} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexShrink: 1 }}>
      <Tooltip content={fullText}>
        <Caption numberOfLines={1}>{shown}</Caption>
      </Tooltip>
      {message.editedAt ? <Caption>{t('chat.message.edited', '(edited)')}</Caption> : null}
      {webhook ? (
        // The webhook panel is not part of this client yet: the mark only names the webhook.
        <Tooltip content={t('chat.message.fromWebhook', 'From webhook {{label}}', { label: webhook })}>
          <View accessibilityLabel={t('chat.message.fromWebhook', 'From webhook {{label}}', { label: webhook })}>
            <Icon name="webhook" size="xsmall" intent="secondary" />
          </View>
        </Tooltip>
      ) : null}
      {scheduled ? (
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexShrink: 1 }}>
          <Tooltip content={t('chat.message.sentByScheduledTask', 'Sent by a scheduled task')}>
            <View accessibilityLabel={t('chat.message.sentByScheduledTask', 'Sent by a scheduled task')}>
              <Icon name="clock" size="xsmall" intent="secondary" />
            </View>
          </Tooltip>
          {message.scheduledBy ? (
            <Pressable
              accessibilityRole="button"
              disabled={!schedulerId || !profile}
              accessibilityLabel={t('chat.message.viewProfile', "View {{name}}'s profile", { name: message.scheduledBy })}
              onPress={() => schedulerId && profile?.openUserProfile({ userId: schedulerId, roomId, name: message.scheduledBy ?? undefined })}
            >
              <Caption numberOfLines={1}>{message.scheduledBy}</Caption>
            </Pressable>
          ) : null}
        </View>
      ) : null}
    </View>
  );
}
