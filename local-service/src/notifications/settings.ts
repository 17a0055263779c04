// A person's notification settings: an optional weekly schedule in their time zone, which says whether they may
// be notified at a given moment.

export interface ScheduleDay {
  weekday: number;
  enabled: boolean;
  start_minute: number;
  end_minute: number;
}

export interface NotificationSettings {
  schedule_enabled: boolean;
  timezone: string | null;
  weekly_schedule: ScheduleDay[];
  // set through the control route only
  can_notify_now_override?: boolean;
}

export function defaultSettings(): NotificationSettings {
  return {
    schedule_enabled: false,
    timezone: null,
    weekly_schedule: [1, 2, 3, 4, 5, 6, 7].map((weekday) => ({ weekday, enabled: weekday <= 5, start_minute: 0, end_minute: 1440 })),
  };
}

export function settingsProblem(settings: NotificationSettings): string | undefined {
  if (typeof settings.schedule_enabled !== 'boolean') return 'schedule_enabled must be a boolean';
  if (settings.timezone !== null && typeof settings.timezone !== 'string') return 'timezone must be a time zone name or null';
  if (settings.timezone) {
    try {
      new Intl.DateTimeFormat('en-US', { timeZone: settings.timezone });
    } catch {
      return 'timezone must be a time zone name or null';
    }
  }
  const days = settings.weekly_schedule;
  if (!Array.isArray(days) || days.length !== 7) return 'weekly_schedule must have seven days';
  for (const day of days) {
    const ok =
      day &&
      Number.isInteger(day.weekday) &&
      day.weekday >= 1 &&
      day.weekday <= 7 &&
      typeof day.enabled === 'boolean' &&
      Number.isInteger(day.start_minute) &&
      Number.isInteger(day.end_minute) &&
      day.start_minute >= 0 &&
      day.start_minute < day.end_minute &&
      day.end_minute <= 1440;
    if (!ok) return 'each day needs weekday 1 to 7, enabled, and 0 <= start_minute < end_minute <= 1440';
  }
  return undefined;
}

const WEEKDAYS: Record<string, number> = { Mon: 1, Tue: 2, Wed: 3, Thu: 4, Fri: 5, Sat: 6, Sun: 7 };

/** Without a schedule always; with one, only inside an enabled day's window in the person's time zone. */
export function canNotifyNow(settings: NotificationSettings, now: Date): boolean {
  if (!settings.schedule_enabled) return true;
  const parts = new Intl.DateTimeFormat('en-US', {
    timeZone: settings.timezone ?? 'UTC',
    weekday: 'short',
    hour: '2-digit',
    minute: '2-digit',
    hourCycle: 'h23',
  }).formatToParts(now);
  const part = (type: string) => parts.find((p) => p.type === type)?.value ?? '';
  const weekday = WEEKDAYS[part('weekday')];
  const minute = Number(part('hour')) * 60 + Number(part('minute'));
  const day = settings.weekly_schedule.find((d) => d.weekday === weekday);
  return !!day && day.enabled && minute >= day.start_minute && minute < day.end_minute;
}
