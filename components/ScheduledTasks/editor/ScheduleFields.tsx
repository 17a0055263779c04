import React from 'react';
import { View } from 'react-native';

import { Caption, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { type CalendarUnit } from '@/lib/scheduled-tasks';
import { space } from '@/lib/theme';

import { CALENDAR_UNITS, END_RULES, REPEAT_PRESETS, type EditorDraft, type EndRule, type RepeatPreset } from './draft';
import type { DraftProblem } from './problems';
import { FieldRow, Segmented, Select, Toggle } from './fields';

const presetLabel = (preset: RepeatPreset): string =>
  ({
    interval: t('scheduledTasks.editor.preset.interval', 'Interval'),
    daily: t('scheduledTasks.editor.preset.daily', 'Daily'),
    weekdays: t('scheduledTasks.editor.preset.weekdays', 'Weekdays'),
    weekly: t('scheduledTasks.editor.preset.weekly', 'Weekly'),
    monthly: t('scheduledTasks.editor.preset.monthly', 'Monthly'),
    custom: t('scheduledTasks.editor.preset.custom', 'Custom'),
  })[preset];

const unitLabel = (unit: CalendarUnit): string =>
  ({
    minutes: t('scheduledTasks.editor.unit.minutes', 'Minutes'),
    hours: t('scheduledTasks.editor.unit.hours', 'Hours'),
    days: t('scheduledTasks.editor.unit.days', 'Days'),
    weeks: t('scheduledTasks.editor.unit.weeks', 'Weeks'),
    months: t('scheduledTasks.editor.unit.months', 'Months'),
    years: t('scheduledTasks.editor.unit.years', 'Years'),
  })[unit];

const endLabel = (rule: EndRule): string =>
  ({
    never: t('scheduledTasks.editor.end.never', 'Never'),
    date: t('scheduledTasks.editor.end.date', 'On a date'),
    count: t('scheduledTasks.editor.end.count', 'After a number of runs'),
    first: t('scheduledTasks.editor.end.first', 'Whichever comes first'),
  })[rule];

// Sunday first, as cron numbers them.
const weekdayLabels = (): string[] => [
  t('scheduledTasks.editor.weekday.0', 'Sunday'),
  t('scheduledTasks.editor.weekday.1', 'Monday'),
  t('scheduledTasks.editor.weekday.2', 'Tuesday'),
  t('scheduledTasks.editor.weekday.3', 'Wednesday'),
  t('scheduledTasks.editor.weekday.4', 'Thursday'),
  t('scheduledTasks.editor.weekday.5', 'Friday'),
  t('scheduledTasks.editor.weekday.6', 'Saturday'),
];

export const DATE_TIME_PLACEHOLDER = 'YYYY-MM-DD HH:mm';

/** A local date and time, typed with a space where the draft keeps a "T". */
function WallTimeField({ testID, label, value, onChange, error, helperText }: { testID: string; label: string; value: string; onChange: (value: string) => void; error?: string; helperText?: string }) {
  return (
    <TextInput
      testID={testID}
      size="small"
      label={label}
      value={value.replace('T', ' ')}
      placeholder={DATE_TIME_PLACEHOLDER}
      onChangeText={(text) => onChange(text.replace(' ', 'T'))}
      error={error}
      helperText={helperText}
    />
  );
}

/** A choice of day with the time of day beside it. */
function DayAndTime<T extends number>({ testID, label, value, options, onChange, time }: { testID: string; label: string; value: T; options: { value: T; label: string }[]; onChange: (value: T) => void; time: React.ReactNode }) {
  return (
    <View style={{ flexDirection: 'row', gap: space(3), alignItems: 'flex-end', flexWrap: 'wrap' }}>
      <FieldRow label={label}>
        <Select testID={testID} label={label} value={value} options={options} onChange={onChange} />
      </FieldRow>
      {time}
    </View>
  );
}

export interface ScheduleFieldsProps {
  draft: EditorDraft;
  problems: readonly DraftProblem[];
  /** Problems are shown once the user has touched the form or tried to save. */
  showProblems: boolean;
  onChange: (patch: Partial<EditorDraft>) => void;
}

export function ScheduleFields({ draft, problems, showProblems, onChange }: ScheduleFieldsProps) {
  const shown = (problem: DraftProblem) => showProblems && problems.includes(problem);
  const timeOfDayField = (
    <TextInput
      testID="task-editor-time"
      size="small"
      label={t('scheduledTasks.editor.timeOfDay', 'Time of day')}
      value={draft.timeOfDay}
      placeholder="09:00"
      onChangeText={(timeOfDay) => onChange({ timeOfDay })}
      error={shown('timeOfDay') ? t('scheduledTasks.editor.invalidTime', 'Enter a time as HH:mm.') : undefined}
      containerStyle={{ width: 140 }}
    />
  );

  return (
    <View style={{ gap: space(3) }}>
      <Toggle testID="task-editor-repeat" value={draft.repeat} onChange={(repeat) => onChange({ repeat })} label={t('scheduledTasks.editor.repeat', 'Repeat task')} />
      {!draft.repeat ? (
        <WallTimeField
          testID="task-editor-once-at"
          label={t('scheduledTasks.editor.onceAt', 'Run at')}
          value={draft.onceAt}
          onChange={(onceAt) => onChange({ onceAt })}
          error={shown('onceAt') ? t('scheduledTasks.editor.invalidDate', 'Enter a date and time as YYYY-MM-DD HH:mm.') : undefined}
        />
      ) : (
        <>
          <Segmented
            testID="task-editor-preset"
            label={t('scheduledTasks.editor.repeatEvery', 'Repeat')}
            value={draft.preset}
            options={REPEAT_PRESETS.map((value) => ({ value, label: presetLabel(value) }))}
            onChange={(preset) => onChange({ preset, customCron: preset === 'custom' ? draft.customCron : null })}
          />
          {draft.preset === 'interval' ? (
            <TextInput
              testID="task-editor-interval"
              size="small"
              label={t('scheduledTasks.editor.intervalMinutes', 'Every (minutes)')}
              value={draft.intervalMinutes}
              keyboardType="numeric"
              onChangeText={(intervalMinutes) => onChange({ intervalMinutes })}
              error={shown('interval') ? t('scheduledTasks.editor.invalidInterval', 'Enter a number of minutes that makes whole seconds.') : undefined}
              containerStyle={{ width: 200 }}
            />
          ) : null}
          {draft.preset === 'daily' || draft.preset === 'weekdays' ? timeOfDayField : null}
          {draft.preset === 'weekly' ? (
            <DayAndTime
              testID="task-editor-weekday"
              label={t('scheduledTasks.editor.weekdayLabel', 'Day')}
              value={draft.weekday}
              // Monday first in the menu.
              options={[1, 2, 3, 4, 5, 6, 0].map((value) => ({ value, label: weekdayLabels()[value] }))}
              onChange={(weekday) => onChange({ weekday })}
              time={timeOfDayField}
            />
          ) : null}
          {draft.preset === 'monthly' ? (
            <DayAndTime
              testID="task-editor-month-day"
              label={t('scheduledTasks.editor.monthDay', 'Day of the month')}
              value={draft.monthDay}
              options={Array.from({ length: 31 }, (_, i) => ({ value: i + 1, label: String(i + 1) }))}
              onChange={(monthDay) => onChange({ monthDay })}
              time={timeOfDayField}
            />
          ) : null}
          {draft.preset === 'custom' && draft.customCron !== null ? (
            <TextInput
              testID="task-editor-cron"
              size="small"
              label={t('scheduledTasks.editor.cron', 'Cron schedule')}
              value={draft.customCron}
              onChangeText={(customCron) => onChange({ customCron })}
              error={shown('cron') ? t('scheduledTasks.editor.invalidCron', 'A cron schedule has five fields.') : undefined}
              helperText={t('scheduledTasks.editor.cronHint', 'Minute, hour, day of month, month and day of week.')}
            />
          ) : null}
          {draft.preset === 'custom' && draft.customCron === null ? (
            <View style={{ gap: space(2) }}>
              <View style={{ flexDirection: 'row', gap: space(3), alignItems: 'flex-end', flexWrap: 'wrap' }}>
                <TextInput
                  testID="task-editor-calendar-every"
                  size="small"
                  label={t('scheduledTasks.editor.every', 'Every')}
                  value={draft.calendarEvery}
                  keyboardType="numeric"
                  onChangeText={(calendarEvery) => onChange({ calendarEvery })}
                  containerStyle={{ width: 100 }}
                />
                <FieldRow>
                  <Select
                    testID="task-editor-calendar-unit"
                    label={t('scheduledTasks.editor.unitLabel', 'Unit')}
                    value={draft.calendarUnit}
                    options={CALENDAR_UNITS.map((value) => ({ value, label: unitLabel(value) }))}
                    onChange={(calendarUnit) => onChange({ calendarUnit })}
                  />
                </FieldRow>
              </View>
              {shown('calendarEvery') ? <Caption intent="error">{t('scheduledTasks.editor.invalidEvery', 'Enter a whole number from 1 to 366.')}</Caption> : null}
              <WallTimeField
                testID="task-editor-calendar-start"
                label={t('scheduledTasks.editor.startsAt', 'Starting')}
                value={draft.calendarStart}
                onChange={(calendarStart) => onChange({ calendarStart })}
                helperText={t('scheduledTasks.editor.keepsLocalTime', 'Each run keeps this local time.')}
              />
            </View>
          ) : null}
          <FieldRow label={t('scheduledTasks.editor.ends', 'Ends')}>
            <Segmented testID="task-editor-end" value={draft.endRule} options={END_RULES.map((value) => ({ value, label: endLabel(value) }))} onChange={(endRule) => onChange({ endRule })} />
          </FieldRow>
          {draft.endRule === 'date' || draft.endRule === 'first' ? (
            <WallTimeField
              testID="task-editor-end-at"
              label={t('scheduledTasks.editor.endAt', 'End on')}
              value={draft.endAt}
              onChange={(endAt) => onChange({ endAt })}
              error={shown('endAt') ? t('scheduledTasks.editor.invalidDate', 'Enter a date and time as YYYY-MM-DD HH:mm.') : undefined}
            />
          ) : null}
          {draft.endRule === 'count' || draft.endRule === 'first' ? (
            <TextInput
              testID="task-editor-max-runs"
              size="small"
              label={t('scheduledTasks.editor.maxRuns', 'Number of runs')}
              value={draft.maxRuns}
              keyboardType="numeric"
              onChangeText={(maxRuns) => onChange({ maxRuns })}
              error={shown('maxRuns') ? t('scheduledTasks.editor.invalidMaxRuns', 'Enter a whole number above the runs already posted.') : undefined}
              helperText={t('scheduledTasks.editor.maxRunsHint', 'Skipped runs and Run now do not use the limit.')}
              containerStyle={{ width: 260 }}
            />
          ) : null}
        </>
      )}
      <TextInput
        testID="task-editor-timezone"
        size="small"
        label={t('scheduledTasks.editor.timezone', 'Time zone')}
        value={draft.timezone}
        autoCapitalize="none"
        onChangeText={(timezone) => onChange({ timezone })}
        error={shown('timezone') ? t('scheduledTasks.editor.invalidTimezone', 'Choose a valid time zone where the local start time exists.') : undefined}
      />
    </View>
  );
}
