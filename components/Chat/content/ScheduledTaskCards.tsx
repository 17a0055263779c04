import React from 'react';
import { Pressable, View } from 'react-native';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Caption, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { i18n, t, useDatetimeFormatters } from '@/lib/i18n';
import {
  receiptDestination,
  scheduleWords,
  scheduledTaskLink,
  type ReceiptDestination,
  type ScheduledTaskReceipt,
  type ScheduledTaskSchedule,
} from '@/lib/message-content';
import { openAppLink } from '@/lib/platform';
import { roomDisplayName, useGetRoomMeta } from '@/lib/rooms';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

// Cards for the scheduled tasks an answer created, under the answer.

function weekdayName(day: number): string {
  // 2023-01-01 was a Sunday, so day n of the cron week falls on the n-th of January.
  try {
    return new Intl.DateTimeFormat(i18n.language || 'en', { weekday: 'long', timeZone: 'UTC' }).format(new Date(Date.UTC(2023, 0, 1 + (day % 7))));
  } catch {
    return String(day);
  }
}

export function useScheduleText(): (schedule: ScheduledTaskSchedule) => string {
  const { formatTimestampToShortDateAndTime } = useDatetimeFormatters();
  return React.useCallback(
    (schedule: ScheduledTaskSchedule) => {
      const words = scheduleWords(schedule);
      switch (words.kind) {
        case 'once':
          return t('chats:messageContent.schedule.once', 'Once on {{date}}', { date: formatTimestampToShortDateAndTime(words.at) });
        case 'interval':
          if (words.unit === 'days') return t('chats:messageContent.schedule.everyDays', 'Every {{count}} days', { count: words.count });
          if (words.unit === 'hours') return t('chats:messageContent.schedule.everyHours', 'Every {{count}} hours', { count: words.count });
          return t('chats:messageContent.schedule.everyMinutes', 'Every {{count}} minutes', { count: words.count });
        case 'daily':
          return t('chats:messageContent.schedule.daily', 'Every day at {{time}}', { time: words.time });
        case 'weekdays':
          return t('chats:messageContent.schedule.weekdays', 'Weekdays at {{time}}', { time: words.time });
        case 'weekly':
          return t('chats:messageContent.schedule.weekly', 'Every {{day}} at {{time}}', { day: weekdayName(words.day), time: words.time });
        case 'monthly':
          return t('chats:messageContent.schedule.monthly', 'Monthly on day {{day}} at {{time}}', { day: words.day, time: words.time });
        default:
          return words.text
            ? t('chats:messageContent.schedule.customWithRule', 'Custom schedule ({{rule}})', { rule: words.text })
            : t('chats:messageContent.schedule.custom', 'Custom schedule');
      }
    },
    [formatTimestampToShortDateAndTime],
  );
}

function threadWindowText(window: unknown): string | undefined {
  if (typeof window === 'string' && window.trim()) return window.trim();
  if (typeof window !== 'number' || !(window > 0)) return undefined;
  if (window % 86400 === 0) return t('chats:messageContent.destination.windowDays', 'Last {{count}} days', { count: window / 86400 });
  return t('chats:messageContent.destination.windowHours', 'Last {{count}} hours', { count: Math.max(1, Math.round(window / 3600)) });
}

export function destinationText(destination: ReceiptDestination): string {
  switch (destination.kind) {
    case 'newThread':
      return t('chats:messageContent.destination.newThread', 'Posts to a new private thread each run');
    case 'matching': {
      const matching = t('chats:messageContent.destination.matching', 'Latest thread matching “{{query}}” in {{channel}}', {
        query: destination.query,
        channel: destination.channel,
      });
      const window = threadWindowText(destination.window);
      return window ? [matching, window].join(' · ') : matching;
    }
    case 'thread':
      return t('chats:messageContent.destination.thread', 'A thread in {{channel}}', { channel: destination.channel });
    case 'channel':
      return t('chats:messageContent.destination.channel', 'Posts to {{channel}}', { channel: destination.channel });
    default:
      return t('chats:messageContent.destination.unknown', 'Open task to check its destination');
  }
}

function cardStyle(theme: ReturnType<typeof useTheme>, hovered = false) {
  return {
    flexDirection: 'row' as const,
    alignItems: 'center' as const,
    gap: space(3),
    padding: space(3),
    maxWidth: 500,
    borderWidth: 1,
    borderColor: hovered ? theme.primary : theme.border.subtle,
    borderRadius: px(sharedTokens.borderRadius.medium),
    backgroundColor: theme.panel.card,
  };
}

function TaskCardV2({ receipt, workspaceId }: { receipt: ScheduledTaskReceipt; workspaceId: string | undefined }) {
  const theme = useTheme();
  const scheduleText = useScheduleText()(receipt.schedule);
  const name = receipt.title || t('chats:messageContent.scheduledTask', 'Scheduled task');
  return (
    <Pressable
      testID={`scheduled-task-card-${receipt.taskId}`}
      accessibilityRole="button"
      accessibilityLabel={`${t('chats:messageContent.openTask', 'Open {{name}}', { name })}, ${scheduleText}`}
      disabled={!workspaceId}
      onPress={() => {
        if (!workspaceId) return;
        const query = new URLSearchParams({ scheduledWorkspaceId: workspaceId, scheduledTaskId: receipt.taskId });
        openAppLink(`/tasks?${query.toString()}`);
      }}
      style={(state) => cardStyle(theme, (state as { hovered?: boolean }).hovered)}
    >
      <Icon name="calendar-filled" size="medium" color={theme.primary} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text size="small" weight="semibold" numberOfLines={1}>
          {name}
        </Text>
        <Caption numberOfLines={1}>{scheduleText}</Caption>
      </View>
    </Pressable>
  );
}

function TaskCardV1({ receipt, workspaceId }: { receipt: ScheduledTaskReceipt; workspaceId: string | undefined }) {
  const theme = useTheme();
  const scheduleText = useScheduleText()(receipt.schedule);
  const channelId = receipt.target.channelId;
  const meta = useGetRoomMeta(channelId && !receipt.target.channelName ? channelId : null);
  const destination = receiptDestination(receipt.target, (id) => (meta.data && meta.data.id === id ? roomDisplayName(meta.data) : undefined));
  return (
    <View testID={`scheduled-task-card-${receipt.taskId}`} style={cardStyle(theme)}>
      <Icon name="in-progress" size="medium" color={theme.secondary} />
      <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
        <Text size="small" weight="semibold" numberOfLines={1}>
          {receipt.title || t('chats:messageContent.scheduledTask', 'Scheduled task')}
        </Text>
        <Caption numberOfLines={1}>{scheduleText}</Caption>
        <Caption numberOfLines={2}>{destinationText(destination)}</Caption>
      </View>
      <SButton
        label={t('chats:messageContent.open', 'Open')}
        size="small"
        variant="outline"
        disabled={!workspaceId}
        onPress={() => workspaceId && openAppLink(scheduledTaskLink(workspaceId, receipt.taskId))}
      />
    </View>
  );
}

export function ScheduledTaskCards({ receipts }: { receipts: readonly ScheduledTaskReceipt[] }) {
  const v2 = useEnableScheduledTasksV2();
  const activeWorkspaceId = useActiveWorkspace()?.workspace?.id;
  if (receipts.length === 0) return null;
  const Card = v2 ? TaskCardV2 : TaskCardV1;
  return (
    <View style={{ gap: space(2) }} testID="scheduled-task-cards">
      {receipts.map((receipt) => (
        <Card key={receipt.key} receipt={receipt} workspaceId={receipt.workspaceId ?? activeWorkspaceId} />
      ))}
    </View>
  );
}
