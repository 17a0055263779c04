import React, { useState } from 'react';
import { ActivityIndicator, ScrollView, View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { Modal } from '@/components/overlays';
import { TaskToolbar } from '@/components/Sessions/toolbar';
import { OUTPUT_PAGE_SIZE, useAgentOutputs, useAgentSession, type AgentOutputItem, type AgentSession } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import type { TaskItem } from '@/lib/tasks';
import { space, useTheme } from '@/lib/theme';

import { StateBadge } from './StateBadge';
import { taskBadge, taskRowObjective } from './taskRow';

export interface TaskDialogProps {
  item: TaskItem | null;
  onClose: () => void;
}

function OutputRow({ output }: { output: AgentOutputItem }) {
  const theme = useTheme();
  const text = output.text || output.rationale || output.question || output.reason || '';
  return (
    <View testID={`task-output-${output.id}`} style={{ gap: space(1), paddingVertical: space(2), borderBottomWidth: 1, borderBottomColor: theme.border.subtle }}>
      {typeof output.step === 'number' ? <Caption weight="semibold">{t('tasks.dialog.step', 'Step {{step}}', { step: output.step })}</Caption> : null}
      {output.unavailable ? <Caption>{t('tasks.dialog.outputUnavailable', 'This output is no longer available.')}</Caption> : text ? <Markdown content={text} compact withoutImages /> : null}
      {output.calls?.length ? <Caption numberOfLines={2}>{output.calls.map((call) => call.name).join(', ')}</Caption> : null}
    </View>
  );
}

/** "Task history": the session's outputs, eight at a time, from the first page on. */
function TaskHistory({ record }: { record: AgentSession }) {
  const [cursors, setCursors] = useState<number[]>([0]);
  const after = cursors[cursors.length - 1];
  const page = useAgentOutputs(record, after);
  const next = page.data?.nextCursor;
  const hasNext = !!page.data && page.data.items.length >= OUTPUT_PAGE_SIZE && typeof next === 'number' && next > after;
  return (
    <View style={{ gap: space(2) }}>
      <Text weight="semibold">{t('tasks.dialog.history', 'Task history')}</Text>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexWrap: 'wrap' }}>
        <SButton size="xxsmall" variant="outline" label={t('tasks.dialog.firstPage', 'First page')} disabled={cursors.length === 1} onPress={() => setCursors([0])} />
        <SButton size="xxsmall" variant="outline" label={t('tasks.dialog.nextPage', 'Next page')} disabled={!hasNext} onPress={() => setCursors((list) => [...list, next as number])} />
        <SButton size="xxsmall" variant="ghost" leftIcon="refresh" label={t('tasks.dialog.refresh', 'Refresh')} loading={page.isRefetching} onPress={() => void page.refetch()} />
      </View>
      {page.isLoading ? (
        <ActivityIndicator />
      ) : page.isError ? (
        <Caption>{page.error?.message || t('tasks.dialog.historyFailed', 'Could not load the task history')}</Caption>
      ) : page.data?.items.length ? (
        <View>
          {page.data.items.map((output) => (
            <OutputRow key={output.id} output={output} />
          ))}
        </View>
      ) : (
        <Caption>{t('tasks.dialog.historyEmpty', 'Nothing recorded yet')}</Caption>
      )}
    </View>
  );
}

/** A task that has a session but no room or document to open: its task panel in a dialog. */
export function TaskDialog({ item, onClose }: TaskDialogProps) {
  const record = item as AgentSession | null;
  const session = useAgentSession(record, !!item);
  if (!item || !record) return null;
  const current = (session.data as AgentSession | undefined) ?? record;
  const badge = taskBadge({ ...item, state: (current.state as string) ?? item.state });
  const steps = typeof current.completedSteps === 'number' ? current.completedSteps : undefined;
  const title = taskRowObjective(item);
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title}>
      <Modal.Header title={title} />
      <Modal.Body style={{ gap: space(3) }}>
        <ScrollView style={{ maxHeight: 520 }} contentContainerStyle={{ gap: space(3) }}>
          <View testID="task-dialog" style={{ flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
            <StateBadge icon={badge.icon} intent={badge.intent} label={badge.label ?? t('tasks.state.done', 'Done')} />
            {steps !== undefined ? <Caption>{t('tasks.dialog.steps', '{{count}} steps', { count: steps })}</Caption> : null}
          </View>
          {item.reason ? <Caption>{item.reason}</Caption> : null}
          <TaskToolbar session={current} testID="task-dialog-toolbar" />
          <TaskHistory record={current} />
        </ScrollView>
      </Modal.Body>
    </Modal>
  );
}
