import React from 'react';
import { ScrollView, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { roomDisplayName, useGetRoomMeta } from '@/lib/rooms';
import { isPlainMessage, progress, runOutcomeText, runProgressIcon, runProgressText, type ScheduledTask } from '@/lib/scheduled-tasks';
import { px, space, useTheme } from '@/lib/theme';

import { scheduleLine, taskRoomId } from '../taskText';

function Row({ label, children, testID }: { label: string; children: React.ReactNode; testID?: string }) {
  return (
    <View testID={testID} style={{ gap: space(1) }}>
      <Caption weight="semibold">{label}</Caption>
      {children}
    </View>
  );
}

/** Where a task posts, in words. */
export function useDestinationText(task: ScheduledTask): string {
  const roomId = taskRoomId(task);
  const meta = useGetRoomMeta(roomId);
  const name = (meta.data && roomDisplayName(meta.data)) || null;
  const target = task.target;
  if (target.newThread) return t('scheduledTasks.destination.newThread', 'A new private thread for each run');
  const room = name ?? t('scheduledTasks.destination.unknownRoom', 'A conversation');
  if (target.threadQuery !== undefined) return t('scheduledTasks.destination.match', 'The newest message in {{room}} containing “{{words}}”', { room, words: target.threadQuery });
  if (target.threadRootId) return t('scheduledTasks.destination.thread', 'A thread in {{room}}', { room });
  return room;
}

/** The "task" tab: the task's settings as they are saved. */
export function TaskSettings({ task }: { task: ScheduledTask }) {
  const theme = useTheme();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const destination = useDestinationText(task);
  const plain = isPlainMessage(task.message);
  const last = task.last;
  const lastProgress = progress(last);
  const { icon, tone } = runProgressIcon(lastProgress);
  const failedOutcome = last && last.outcome !== 'posted' && last.outcome !== 'admitted';
  return (
    <ScrollView testID="task-settings" contentContainerStyle={{ padding: space(4), gap: space(4) }}>
      <Row label={plain ? t('scheduledTasks.settings.message', 'Message') : t('scheduledTasks.settings.instructions', 'Instructions')}>
        <View style={{ padding: space(3), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.gray[0] }}>
          <Text selectable testID="task-settings-text">
            {task.message.text || t('scheduledTasks.settings.noText', 'No text')}
          </Text>
        </View>
        {task.message.contentIds?.length ? <Caption>{t('scheduledTasks.editor.attachments', '{{count}} attachments', { count: task.message.contentIds.length })}</Caption> : null}
      </Row>
      <Row label={t('scheduledTasks.settings.posts', 'Posts')}>
        <Text>{plain ? t('scheduledTasks.editor.postMessage', 'Post the message') : t('scheduledTasks.editor.runTask', 'Run the task and post the result')}</Text>
        {task.message.remote ? <Caption>{t('scheduledTasks.editor.remoteTarget', '{{provider}} on {{machine}}, in {{root}}', { provider: task.message.remote.provider, machine: task.message.remote.machineId, root: task.message.remote.root })}</Caption> : null}
        {task.owner?.type === 'channel' ? <Caption>{t('scheduledTasks.settings.channelAccount', 'Runs as the channel account')}</Caption> : null}
      </Row>
      <Row label={t('scheduledTasks.settings.schedule', 'Schedule')} testID="task-settings-schedule">
        <Text>{scheduleLine(task.schedule, formatTimestampToDateAndTime)}</Text>
        {task.nextRunAt ? <Caption>{t('scheduledTasks.editor.nextRun', 'Next run: {{time}}', { time: formatTimestampToDateAndTime(task.nextRunAt) })}</Caption> : null}
        {task.schedule.endAt ? <Caption>{t('scheduledTasks.settings.endsAt', 'Ends {{time}}', { time: formatTimestampToDateAndTime(task.schedule.endAt) })}</Caption> : null}
        {task.schedule.maxRuns != null ? (
          <Caption>{t('scheduledTasks.settings.runsOfLimit', '{{done}} of {{max}} runs posted', { done: task.scheduledRuns, max: task.schedule.maxRuns })}</Caption>
        ) : null}
      </Row>
      <Row label={t('scheduledTasks.settings.destination', 'Destination')}>
        <Text testID="task-settings-destination">{destination}</Text>
      </Row>
      <Row label={t('scheduledTasks.settings.lastRun', 'Last run')}>
        {last ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <Icon name={icon} size="small" color={tone === 'success' ? theme.color.green[60] : tone === 'warning' ? theme.color.yellow[70] : theme.secondary} />
            <Text testID="task-settings-last-run">
              {formatTimestampToDateAndTime(last.at)} · {failedOutcome ? runOutcomeText(last.outcome) : runProgressText(lastProgress)}
            </Text>
          </View>
        ) : (
          <Caption>{t('scheduledTasks.settings.neverRan', 'Not run yet')}</Caption>
        )}
      </Row>
    </ScrollView>
  );
}
