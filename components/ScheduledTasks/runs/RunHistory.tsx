import { useRouter } from 'expo-router';
import React, { useMemo, useState } from 'react';
import { FlatList, Pressable, View } from 'react-native';

import { Caption, EmptyState, RowSkeleton, SButton, Text, TextInput } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import {
  progress,
  RUN_STATUS_POLL_MS,
  runOutcomeText,
  runProgressIcon,
  runProgressText,
  useScheduledRunStatuses,
  useScheduledTaskRun,
  useScheduledTaskRuns,
  type RunResultFilter,
  type ScheduledTask,
  type ScheduledTaskRun,
} from '@/lib/scheduled-tasks';
import { px, space, useTheme } from '@/lib/theme';

import { FieldRow, Segmented, Select, Toggle } from '../editor/fields';
import { runMessageHref } from '../taskText';
import { deviceTimeZone, instantOfWallTime, parseWallTime, wallTextOf } from '../zonedTime';

import { customRangeProblem, DEFAULT_RUN_FILTERS, RUN_RANGE_KEYS, RUN_RETENTION_DAYS, runsRequestFilter, type RunHistoryFilters, type RunRangeKey } from './runRange';

const rangeLabel = (key: RunRangeKey): string =>
  ({
    day: t('scheduledTasks.runs.range.day', 'Last 24 hours'),
    week: t('scheduledTasks.runs.range.week', 'Last 7 days'),
    month: t('scheduledTasks.runs.range.month', 'Last 30 days'),
    all: t('scheduledTasks.runs.range.all', 'All'),
    custom: t('scheduledTasks.runs.range.custom', 'Custom range'),
  })[key];

type ResultChoice = 'any' | RunResultFilter;
const resultLabel = (key: ResultChoice): string =>
  ({
    any: t('scheduledTasks.runs.result.any', 'All results'),
    succeeded: t('scheduledTasks.runs.result.succeeded', 'Succeeded'),
    failed: t('scheduledTasks.runs.result.failed', 'Failed'),
    skipped: t('scheduledTasks.runs.result.skipped', 'Skipped'),
  })[key];

const toIso = (text: string): string | null => {
  const wall = parseWallTime(text.replace(' ', 'T'));
  const at = wall ? instantOfWallTime(wall, deviceTimeZone()) : null;
  return at ? at.toISOString() : text.trim() ? 'invalid' : null;
};

function RunRow({ task, run, opened, onOpen }: { task: ScheduledTask; run: ScheduledTaskRun; opened: boolean; onOpen: (run: ScheduledTaskRun) => void }) {
  const theme = useTheme();
  const router = useRouter();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const value = progress(run);
  const { icon, tone } = runProgressIcon(value);
  const color = tone === 'success' ? theme.color.green[60] : tone === 'warning' ? theme.color.yellow[70] : theme.secondary;
  const href = runMessageHref(task, run);
  const failedOutcome = run.outcome !== 'posted' && run.outcome !== 'admitted';
  return (
    <Pressable
      testID={`run-row-${run.at}`}
      accessibilityState={{ selected: opened }}
      onPress={() => onOpen(run)}
      style={{ flexDirection: 'row', gap: space(3), paddingHorizontal: space(4), paddingVertical: space(3), backgroundColor: opened ? theme.color.blue[5] : 'transparent', borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}
    >
      <View style={{ paddingTop: 2 }}>
        <Icon name={icon} size="small" color={color} />
      </View>
      <View style={{ flex: 1, gap: space(1) }}>
        <Text weight="medium">{formatTimestampToDateAndTime(run.at)}</Text>
        <Caption testID={`run-status-${run.at}`}>
          {[failedOutcome ? runOutcomeText(run.outcome) : runProgressText(value), run.manual ? t('scheduledTasks.runs.manual', 'Run now') : null].filter(Boolean).join(' · ')}
        </Caption>
        {opened && run.reason ? <Caption>{run.reason}</Caption> : null}
        {opened && run.result ? <Text size="xsmall">{run.result}</Text> : null}
      </View>
      {href ? <SButton testID={`run-view-${run.at}`} size="xsmall" variant="ghost" label={t('scheduledTasks.run.viewMessage', 'View message')} onPress={() => router.push(href as never)} /> : null}
    </Pressable>
  );
}

export interface RunHistoryProps {
  workspaceId: string;
  task: ScheduledTask;
  openedRunAt: string | null;
  onOpenRun: (at: string | null) => void;
}

export function RunHistory({ workspaceId, task, openedRunAt, onOpenRun }: RunHistoryProps) {
  const theme = useTheme();
  const [filters, setFilters] = useState<RunHistoryFilters>(DEFAULT_RUN_FILTERS);
  const [sinceText, setSinceText] = useState('');
  const [untilText, setUntilText] = useState('');
  const now = useMemo(() => new Date(), []);
  const request = useMemo(() => runsRequestFilter(filters, new Date()), [filters]);
  const runs = useScheduledTaskRuns(workspaceId, task.taskId, request ?? {}, request !== null);
  const opened = useScheduledTaskRun(workspaceId, task.taskId, openedRunAt);
  const pages = useMemo(() => [[task]], [task]);
  useScheduledRunStatuses(workspaceId, pages, RUN_STATUS_POLL_MS);

  const list = useMemo(() => {
    const rows = runs.data?.pages.flatMap((p) => p.runs) ?? [];
    const openedRun = opened.data;
    if (openedRun && !rows.some((r) => r.at === openedRun.at)) return [openedRun, ...rows];
    return rows;
  }, [runs.data, opened.data]);

  const problem = filters.range === 'custom' ? customRangeProblem(filters.customSince, filters.customUntil, now) : null;
  const problemText =
    problem === 'tooOld'
      ? t('scheduledTasks.runs.tooOld', 'Runs are kept for 90 days, so a range can start up to 90 days ago.')
      : problem === 'order'
        ? t('scheduledTasks.runs.order', 'The end must come after the start.')
        : problem
          ? t('scheduledTasks.runs.badDate', 'Enter a date and time as YYYY-MM-DD HH:mm.')
          : null;

  let body: React.ReactNode;
  if (request === null) body = null;
  else if (runs.isLoading) body = <RowSkeleton preset="session" />;
  else if (runs.isError && !runs.data) {
    body = (
      <EmptyState
        center
        icon="warning"
        intent="error"
        title={t('scheduledTasks.runs.loadFailed', 'Could not load the runs')}
        actions={<SButton size="small" label={t('scheduledTasks.retry', 'Retry')} onPress={() => void runs.refetch()} />}
      />
    );
  } else if (list.length === 0) body = <EmptyState center icon="history" title={t('scheduledTasks.runs.empty', 'No runs yet')} description={t('scheduledTasks.runs.emptyDetail', 'Runs appear here as the schedule posts them.')} />;
  else {
    body = (
      <FlatList
        testID="run-history-list"
        data={list}
        keyExtractor={(run) => run.at}
        renderItem={({ item }) => <RunRow task={task} run={item} opened={item.at === openedRunAt} onOpen={(run) => onOpenRun(run.at === openedRunAt ? null : run.at)} />}
        onEndReached={() => {
          if (runs.hasNextPage && !runs.isFetchingNextPage) void runs.fetchNextPage();
        }}
        onEndReachedThreshold={0.3}
        ListFooterComponent={runs.isFetchingNextPage ? <RowSkeleton preset="session" /> : null}
      />
    );
  }

  return (
    <View testID="run-history" style={{ flex: 1 }}>
      <View style={{ gap: space(2), padding: space(4), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}>
        <Segmented testID="run-range" value={filters.range} options={RUN_RANGE_KEYS.map((value) => ({ value, label: rangeLabel(value) }))} onChange={(range) => setFilters((f) => ({ ...f, range }))} />
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(4), flexWrap: 'wrap' }}>
          <Select
            testID="run-result"
            label={t('scheduledTasks.runs.result.label', 'Result')}
            value={(filters.result ?? 'any') as ResultChoice}
            options={(['any', 'succeeded', 'failed', 'skipped'] as ResultChoice[]).map((value) => ({ value, label: resultLabel(value) }))}
            onChange={(value) => setFilters((f) => ({ ...f, result: value === 'any' ? null : value }))}
          />
          <View style={{ minWidth: 160 }}>
            <Toggle testID="run-manual" value={filters.manualOnly} onChange={(manualOnly) => setFilters((f) => ({ ...f, manualOnly }))} label={t('scheduledTasks.runs.manualOnly', 'Only Run now')} />
          </View>
        </View>
        {filters.range === 'custom' ? (
          <View style={{ gap: space(1) }}>
            <View style={{ flexDirection: 'row', gap: space(2), flexWrap: 'wrap' }}>
              <TextInput
                testID="run-since"
                size="small"
                label={t('scheduledTasks.runs.since', 'From')}
                value={sinceText}
                placeholder={wallTextOf(new Date(now.getTime() - RUN_RETENTION_DAYS * 86400000), deviceTimeZone()).replace('T', ' ')}
                onChangeText={(text) => {
                  setSinceText(text);
                  setFilters((f) => ({ ...f, customSince: toIso(text) }));
                }}
                containerStyle={{ width: 200 }}
              />
              <TextInput
                testID="run-until"
                size="small"
                label={t('scheduledTasks.runs.until', 'To')}
                value={untilText}
                placeholder={wallTextOf(now, deviceTimeZone()).replace('T', ' ')}
                onChangeText={(text) => {
                  setUntilText(text);
                  setFilters((f) => ({ ...f, customUntil: toIso(text) }));
                }}
                containerStyle={{ width: 200 }}
              />
            </View>
            <FieldRow error={problemText} hint={t('scheduledTasks.runs.tooOld', 'Runs are kept for 90 days, so a range can start up to 90 days ago.')}>
              {null}
            </FieldRow>
          </View>
        ) : null}
      </View>
      <View style={{ flex: 1, minHeight: px(theme.sizing[4]) }}>{body}</View>
    </View>
  );
}
