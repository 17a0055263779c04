import React, { useEffect, useState } from 'react';

import { Caption } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { previewScheduledTask, type ScheduledTaskOwner, type ScheduledTaskSchedule } from '@/lib/scheduled-tasks';

/** The schedule is previewed only once it has held still this long. */
export const PREVIEW_DEBOUNCE_MS = 300;

type PreviewState = { kind: 'idle' } | { kind: 'loading' } | { kind: 'next'; at: string } | { kind: 'none' } | { kind: 'error'; message: string };

export interface NextRunPreviewProps {
  workspaceId: string;
  schedule: ScheduledTaskSchedule | null;
  clientRequestId?: string;
  taskId?: string;
  owner?: ScheduledTaskOwner | null;
}

/** "Next run: …" from the service's own reading of the schedule, 300 ms after the schedule last changed. */
export function NextRunPreview({ workspaceId, schedule, clientRequestId, taskId, owner }: NextRunPreviewProps) {
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const key = schedule ? JSON.stringify([schedule, owner?.id ?? null]) : null;
  // Each answer is kept with the schedule it was for, so an answer for an older schedule is never shown.
  const [answer, setAnswer] = useState<{ key: string; state: PreviewState } | null>(null);
  const state: PreviewState = answer && answer.key === key ? answer.state : { kind: 'idle' };

  useEffect(() => {
    if (!key || !schedule) return;
    const controller = new AbortController();
    const setState = (next: PreviewState) => setAnswer({ key, state: next });
    const timer = setTimeout(() => {
      setState({ kind: 'loading' });
      previewScheduledTask(workspaceId, { schedule, ...(taskId ? { taskId } : { clientRequestId }), owner: owner ?? null }, controller.signal).then(
        (reply) => setState(reply.nextRuns[0] ? { kind: 'next', at: reply.nextRuns[0] } : { kind: 'none' }),
        (error: unknown) => {
          if (controller.signal.aborted) return;
          setState({ kind: 'error', message: error instanceof Error && error.message ? error.message : t('scheduledTasks.editor.previewFailed', 'The schedule could not be checked.') });
        },
      );
    }, PREVIEW_DEBOUNCE_MS);
    return () => {
      clearTimeout(timer);
      controller.abort();
    };
    // The key stands for the schedule and owner.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key, workspaceId, taskId, clientRequestId]);

  if (state.kind === 'next') return <Caption testID="task-editor-next-run">{t('scheduledTasks.editor.nextRun', 'Next run: {{time}}', { time: formatTimestampToDateAndTime(state.at) })}</Caption>;
  if (state.kind === 'none') return <Caption testID="task-editor-next-run">{t('scheduledTasks.editor.noNextRun', 'This schedule has no runs left.')}</Caption>;
  if (state.kind === 'error') return <Caption testID="task-editor-next-run" intent="error">{state.message}</Caption>;
  if (state.kind === 'loading') return <Caption testID="task-editor-next-run-loading">{t('scheduledTasks.editor.checking', 'Checking the schedule…')}</Caption>;
  return null;
}
