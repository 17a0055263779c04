import { isFetchError } from '@/lib/api';
import { t } from '@/lib/i18n';

// Texts shared by the task screens. Read when shown, so a change of language applies at once.

/** The service's own message for a refused request (400, 403, 409); other failures get the screen's generic text. */
export function refusalReason(error: unknown): string | undefined {
  if (!isFetchError(error) || error.isNetworkError) return undefined;
  const status = error.statusCode;
  if (status !== 400 && status !== 403 && status !== 409) return undefined;
  const message = error.message?.trim();
  return message ? message : undefined;
}

/** The refusal text, else the given generic text. */
export function actionErrorText(error: unknown, generic: string): string {
  return refusalReason(error) ?? generic;
}

export const scheduledTaskTexts = {
  unavailableTitle: () => t('scheduledTasks.unavailable.title', 'This task is no longer available'),
  unavailableBody: () => t('scheduledTasks.unavailable.body', 'It was deleted or you no longer have access.'),
  changedReloaded: () =>
    t('scheduledTasks.changed.reloaded', 'This task changed. The latest saved version is loaded. Review it before making changes.'),
  changedNotLoaded: () =>
    t('scheduledTasks.changed.notLoaded', 'This task changed, but its latest version could not be loaded. Reopen the task before editing.'),
  createRetry: () => t('scheduledTasks.create.retry', 'Retry sends the same request, so a lost response cannot create a duplicate task.'),
  createConflict: () =>
    t('scheduledTasks.create.conflict', 'This creation request has already been used. Open Scheduled tasks to review your tasks.'),
  createFailed: () => t('scheduledTasks.create.failed', 'Could not create the task.'),
  deleted: (label: string) => t('scheduledTasks.delete.done', 'Deleted “{{label}}”', { label }),
  deleteFailed: () => t('scheduledTasks.delete.failed', 'Could not delete the task.'),
  pauseFailed: () => t('scheduledTasks.pause.failed', 'Could not pause the task.'),
  resumeFailed: () => t('scheduledTasks.resume.failed', 'Could not turn the task back on.'),
  saveFailed: () => t('scheduledTasks.save.failed', 'Could not save the task.'),
  notResumed: () => t('scheduledTasks.save.notResumed', 'The task was saved but could not be turned back on.'),
  runNowFailed: () => t('scheduledTasks.runNow.failed', 'Could not run the task.'),
  runNowPaused: () => t('scheduledTasks.runNow.paused', 'The task is paused. Turn it on to run it.'),
  runNowBusy: () => t('scheduledTasks.runNow.busy', 'The task is already running. Try again when this run ends.'),
  messageSent: () => t('scheduledTasks.run.messageSent', 'Message sent'),
  messageNotSent: () => t('scheduledTasks.run.messageNotSent', 'Message not sent'),
  runFinished: () => t('scheduledTasks.run.finished', 'Task run finished'),
  runNotFinished: () => t('scheduledTasks.run.notFinished', 'Task run did not finish'),
  viewMessage: () => t('scheduledTasks.run.viewMessage', 'View message'),
  blocked: () => t('scheduledTasks.access.blocked', 'Scheduled tasks are not available in this workspace.'),
};

export type RunProgressLabel = 'started' | 'running' | 'succeeded' | 'failed';

export function runProgressText(value: RunProgressLabel | undefined): string {
  switch (value) {
    case 'running':
      return t('scheduledTasks.progress.running', 'Running');
    case 'succeeded':
      return t('scheduledTasks.progress.succeeded', 'Succeeded');
    case 'failed':
      return t('scheduledTasks.progress.failed', 'Failed');
    default:
      return t('scheduledTasks.progress.started', 'Started');
  }
}

/** The words for a run's outcome as the service names it. */
export function runOutcomeText(outcome: string | null | undefined): string {
  switch (outcome) {
    case 'posted':
      return t('scheduledTasks.outcome.posted', 'Posted');
    case 'admitted':
      return t('scheduledTasks.outcome.admitted', 'Started');
    case 'missed':
      return t('scheduledTasks.outcome.missed', 'Missed');
    case 'skipped':
      return t('scheduledTasks.outcome.skipped', 'Skipped');
    default:
      return t('scheduledTasks.outcome.failed', 'Failed');
  }
}
