import { useQueryClient } from '@tanstack/react-query';
import { useFocusEffect, useRouter } from 'expo-router';
import React, { useCallback, useMemo } from 'react';
import { View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { PageTitle } from '@/components/frame/PageTitle';
import { scheduledTaskHref } from '@/components/ScheduledTasks';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { getNotificationLists, getNotificationTypeConfig, getWorkSessionRoute, useMarkNotificationAsRead, type Notification } from '@/lib/notifications';
import { ERoomTab, getRoomRoute, NOTIFICATIONS_ROUTE } from '@/lib/routes';
import { useScheduledTaskRunByInput } from '@/lib/scheduled-tasks';
import { px, space, useTheme } from '@/lib/theme';

// /n/{notificationId}/task/{workspaceId}/{taskId}: the scheduled task a notification is about. Opening it marks the
// notification read.

export interface NotificationTaskScreenProps {
  notificationId: string;
  workspaceId: string;
  taskId: string;
  channelId: string | null;
  sessionId: string | null;
  notifiedAt: string | null;
  /** The run the notification is about, when it names one. */
  inputId?: string | null;
}

function cachedNotification(lists: ReturnType<typeof getNotificationLists>, id: string): Notification | undefined {
  for (const [, data] of lists) {
    for (const page of data?.pages ?? []) {
      const row = page.notifications?.find((n) => n.id === id);
      if (row) return row;
    }
  }
  return undefined;
}

export function NotificationTaskScreen({ notificationId, workspaceId, taskId, channelId, sessionId, notifiedAt, inputId = null }: NotificationTaskScreenProps) {
  const scheduledV2 = useEnableScheduledTasksV2();
  const run = useScheduledTaskRunByInput(workspaceId, taskId, inputId, notifiedAt);
  const runAt = run.data?.at;
  const theme = useTheme();
  const router = useRouter();
  const queryClient = useQueryClient();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const notification = useMemo(() => cachedNotification(getNotificationLists(queryClient), notificationId), [queryClient, notificationId]);
  const markRead = useMarkNotificationAsRead(notificationId, notification);
  const { mutate } = markRead;

  useFocusEffect(
    useCallback(() => {
      if (notification?.isRead) return;
      mutate();
    }, [mutate, notification?.isRead]),
  );

  const config = notification ? getNotificationTypeConfig(notification.type) : undefined;
  const name = (notification && config?.title(notification)) || t('notifications:task.title', 'Scheduled task');
  const status = notification && config ? config.subtitle(notification) : '';
  const when = notifiedAt ?? notification?.createdAt ?? null;

  return (
    <View testID="notification-task" style={{ flex: 1, padding: space(4), backgroundColor: theme.panel.body }}>
      <PageTitle name={name} />
      <View style={{ flex: 1, borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.main, padding: space(5), gap: space(3) }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <Icon name={(config?.icon as IconName | undefined) ?? 'clock'} size="medium" intent="secondary" />
          <Text size="large" weight="semibold" numberOfLines={2} style={{ flex: 1 }}>
            {name}
          </Text>
        </View>
        {status ? <Text testID="notification-task-status">{status}</Text> : null}
        {when ? <Caption>{t('notifications:task.notifiedAt', 'Notified {{dateTime}}', { dateTime: formatTimestampToDateAndTime(when) })}</Caption> : null}
        <Caption selectable>{t('notifications:task.id', 'Task {{id}}', { id: taskId })}</Caption>
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2), marginTop: space(2) }}>
          {workspaceId && taskId ? (
            <SButton
              testID="notification-task-open"
              size="small"
              intent="primary"
              leftIcon="workflow"
              label={t('notifications:task.openTask', 'Open task')}
              onPress={() => router.push(scheduledTaskHref(scheduledV2, workspaceId, taskId, runAt ? { scheduledTaskTab: 'runs', scheduledRunAt: runAt } : {}) as never)}
            />
          ) : null}
          {channelId ? (
            <SButton
              testID="notification-task-room"
              size="small"
              variant="outline"
              leftIcon="message-circle"
              label={t('notifications:task.openRoom', 'Open conversation')}
              onPress={() => router.push(getRoomRoute(channelId, ERoomTab.Activities, { returnTo: NOTIFICATIONS_ROUTE }) as never)}
            />
          ) : null}
          {sessionId ? (
            <SButton
              testID="notification-task-session"
              size="small"
              variant="outline"
              leftIcon="work-session"
              label={t('notifications:task.openSession', 'Open work session')}
              onPress={() => router.push(getWorkSessionRoute(sessionId) as never)}
            />
          ) : null}
        </View>
      </View>
    </View>
  );
}
