import { parseTimeOfDay, parseWallTime } from '../zonedTime';

import { CALENDAR_EVERY_MAX, CALENDAR_EVERY_MIN, REMOTE_PROMPT_MAX_BYTES, TASK_NAME_MAX, type EditorDraft } from './draft';
import { instantOf, intervalSecondsOf, isKnownZone, utf8Length, wholePositive } from './fieldValues';

// What keeps a draft from being saved, field by field.

export type DraftProblem =
  | 'destination'
  | 'threadRoot'
  | 'matchWords'
  | 'text'
  | 'remoteTooLong'
  | 'remoteAttachments'
  | 'attachmentsMoved'
  | 'name'
  | 'interval'
  | 'timeOfDay'
  | 'calendarEvery'
  | 'cron'
  | 'timezone'
  | 'onceAt'
  | 'endAt'
  | 'maxRuns';

export interface DraftContext {
  /** Runs posted so far, for a limit that must stay above them. */
  scheduledRuns?: number;
  /** The limit saved before, which may stay as it is. */
  savedMaxRuns?: number | null;
}

/** Everything that keeps the draft from being saved, in the order of the fields. */
export function draftProblems(draft: EditorDraft, context: DraftContext = {}): DraftProblem[] {
  const problems: DraftProblem[] = [];
  if (draft.name.length > TASK_NAME_MAX) problems.push('name');
  const remote = !!draft.remote;
  const hasText = draft.text.trim() !== '';
  if (!hasText && (remote || draft.contentIds.length === 0)) problems.push('text');
  if (remote && utf8Length(draft.text) > REMOTE_PROMPT_MAX_BYTES) problems.push('remoteTooLong');
  if (remote && draft.contentIds.length > 0) problems.push('remoteAttachments');
  if (draft.contentIds.length > 0 && draft.attachmentsChannelId && draft.destination.channelId !== draft.attachmentsChannelId) problems.push('attachmentsMoved');

  const zone = draft.timezone.trim();
  const zoneProblem = (text: string) => !instantOf(text, zone);
  if (!draft.repeat) {
    if (!parseWallTime(draft.onceAt)) problems.push('onceAt');
    else if (zoneProblem(draft.onceAt)) problems.push('timezone');
  } else {
    if (draft.preset === 'interval' && intervalSecondsOf(draft.intervalMinutes) === null) problems.push('interval');
    if (['daily', 'weekdays', 'weekly', 'monthly'].includes(draft.preset) && !parseTimeOfDay(draft.timeOfDay)) problems.push('timeOfDay');
    if (draft.preset === 'custom' && draft.customCron !== null) {
      if (draft.customCron.trim().split(/\s+/).length !== 5) problems.push('cron');
    } else if (draft.preset === 'custom') {
      const every = wholePositive(draft.calendarEvery);
      if (every === null || every < CALENDAR_EVERY_MIN || every > CALENDAR_EVERY_MAX) problems.push('calendarEvery');
      if (!parseWallTime(draft.calendarStart) || zoneProblem(draft.calendarStart)) problems.push('timezone');
    }
    if (!problems.includes('timezone') && !isKnownZone(zone)) problems.push('timezone');
    if ((draft.endRule === 'date' || draft.endRule === 'first') && !instantOf(draft.endAt, zone)) problems.push('endAt');
    if (draft.endRule === 'count' || draft.endRule === 'first') {
      const limit = wholePositive(draft.maxRuns);
      const unchanged = context.savedMaxRuns != null && limit === context.savedMaxRuns;
      if (limit === null || (!unchanged && limit <= (context.scheduledRuns ?? 0))) problems.push('maxRuns');
    }
  }

  const d = draft.destination;
  if (d.kind !== 'newThread' && !d.channelId) problems.push('destination');
  if (d.kind === 'existing' && d.threadRootId !== null && d.threadRootId.trim() === '') problems.push('threadRoot');
  if (d.kind === 'match' && d.threadQuery.trim() === '') problems.push('matchWords');
  return problems;
}
