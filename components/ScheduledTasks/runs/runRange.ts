import type { RunResultFilter, ScheduledTaskRunsFilter } from '@/lib/scheduled-tasks';

// The run history's time ranges. The service keeps runs for 90 days, so a custom range may start no earlier.

export type RunRangeKey = 'day' | 'week' | 'month' | 'all' | 'custom';
export const RUN_RANGE_KEYS: readonly RunRangeKey[] = ['day', 'week', 'month', 'all', 'custom'];
export const RUN_RETENTION_DAYS = 90;
const DAY_MS = 86400000;
const RANGE_DAYS: Partial<Record<RunRangeKey, number>> = { day: 1, week: 7, month: 30 };

export type RunRangeProblem = 'start' | 'end' | 'tooOld' | 'order';

export interface RunHistoryFilters {
  range: RunRangeKey;
  /** ISO times of a custom range (either may be blank). */
  customSince: string | null;
  customUntil: string | null;
  result: RunResultFilter | null;
  manualOnly: boolean;
}

export const DEFAULT_RUN_FILTERS: RunHistoryFilters = { range: 'all', customSince: null, customUntil: null, result: null, manualOnly: false };

/** What is wrong with a custom range, if anything. */
export function customRangeProblem(since: string | null, until: string | null, now: Date): RunRangeProblem | null {
  const start = since ? Date.parse(since) : NaN;
  const end = until ? Date.parse(until) : NaN;
  if (since && !Number.isFinite(start)) return 'start';
  if (until && !Number.isFinite(end)) return 'end';
  if (Number.isFinite(start) && start < now.getTime() - RUN_RETENTION_DAYS * DAY_MS) return 'tooOld';
  if (Number.isFinite(start) && Number.isFinite(end) && end <= start) return 'order';
  return null;
}

/** The request filter of the history's controls; null while a custom range is not valid. */
export function runsRequestFilter(filters: RunHistoryFilters, now: Date): ScheduledTaskRunsFilter | null {
  const out: ScheduledTaskRunsFilter = {};
  if (filters.result) out.result = filters.result;
  if (filters.manualOnly) out.manual = true;
  const days = RANGE_DAYS[filters.range];
  if (days) {
    // Whole minutes, so the key of the query stays put while the screen is open.
    const since = Math.floor((now.getTime() - days * DAY_MS) / 60000) * 60000;
    out.since = new Date(since).toISOString();
  } else if (filters.range === 'custom') {
    if (customRangeProblem(filters.customSince, filters.customUntil, now)) return null;
    if (filters.customSince) out.since = new Date(filters.customSince).toISOString();
    if (filters.customUntil) out.until = new Date(filters.customUntil).toISOString();
  }
  return out;
}
