import React from 'react';

import { Caption } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { refusalReason, useSchedulePreview, type ScheduledTaskOwner, type ScheduledTaskSchedule } from '@/lib/scheduled-tasks';

export interface NextRunPreviewProps {
  workspaceId: string;
  schedule: ScheduledTaskSchedule | null;
  clientRequestId?: string;
  taskId?: string;
  owner?: ScheduledTaskOwner | null;
}

/** "Next run: …" from the service's own reading of the schedule, once the schedule has stopped changing. */
export function NextRunPreview({ workspaceId, schedule, clientRequestId, taskId, owner }: NextRunPreviewProps) {
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const preview = useSchedulePreview(workspaceId, schedule ? { schedule, ...(taskId ? { taskId } : { clientRequestId }), owner: owner ?? null } : null);
  if (!schedule) return null;
  if (preview.error) {
    return (
      <Caption testID="task-editor-next-run" intent="error">
        {refusalReason(preview.error) ?? t('scheduledTasks.editor.previewFailed', 'The schedule could not be checked.')}
      </Caption>
    );
  }
  if (preview.nextRun) return <Caption testID="task-editor-next-run">{t('scheduledTasks.editor.nextRun', 'Next run: {{time}}', { time: formatTimestampToDateAndTime(preview.nextRun) })}</Caption>;
  if (preview.isPending) return <Caption testID="task-editor-next-run-loading">{t('scheduledTasks.editor.checking', 'Checking the schedule…')}</Caption>;
  return <Caption testID="task-editor-next-run">{t('scheduledTasks.editor.noNextRun', 'This schedule has no runs left.')}</Caption>;
}
