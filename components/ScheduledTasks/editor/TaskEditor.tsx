import React, { useMemo, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { Caption, SButton, Text, TextArea, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useGetRoomMeta } from '@/lib/rooms';
import { type ScheduledTask } from '@/lib/scheduled-tasks';
import { px, space, useTheme } from '@/lib/theme';

import { DestinationFields } from './DestinationFields';
import { REMOTE_PROMPT_MAX_BYTES, TASK_NAME_MAX, withDestination, type EditorDraft } from './draft';
import { utf8Length } from './fieldValues';
import { draftProblems, type DraftProblem } from './problems';
import { ownerOf, scheduleOf } from './taskBody';
import { FieldRow, Segmented, Toggle } from './fields';
import { NextRunPreview } from './NextRunPreview';
import { ScheduleFields } from './ScheduleFields';

// The task editor: one form for a new task and for an existing one, its fields in a fixed order. Loaded as its own
// chunk; the dialogs around it show a skeleton meanwhile.

export interface TaskEditorProps {
  workspaceId: string;
  initial: EditorDraft;
  /** The task being edited; absent for a new one. */
  task?: ScheduledTask;
  /** The preview's request id of a task not created yet. */
  clientRequestId?: string;
  submitLabel: string;
  busy?: boolean;
  /** A blocked workspace cannot schedule; the reason is shown instead of the button. */
  blockedReason?: string | null;
  /** A note above the form, such as "This task changed…". */
  notice?: string | null;
  onDraftChange?: (draft: EditorDraft) => void;
  onSubmit: (draft: EditorDraft) => void;
  onCancel: () => void;
}

/** Whether a room has a channel account that can own tasks. */
export function roomHasChannelAccount(meta: Record<string, unknown> | null | undefined): boolean {
  if (!meta) return false;
  const settings = meta.channelSettings as Record<string, unknown> | undefined;
  return !!(meta.channelAccount ?? meta.channelAccountId ?? settings?.channelAccount ?? settings?.channelAccountId);
}

function problemText(problem: DraftProblem): string | null {
  switch (problem) {
    case 'remoteTooLong':
      return t('scheduledTasks.editor.remoteTooLong', 'Remote coding prompts are limited to 16 KiB. Shorten the message before saving.');
    case 'remoteAttachments':
      return t('scheduledTasks.editor.remoteAttachments', 'Remote coding sessions support text only. Remove attachments before saving.');
    case 'attachmentsMoved':
      return t(
        'scheduledTasks.editor.attachmentsMoved',
        'These attachments belong to the original conversation. Remove them or keep that destination. You can include file links in the instructions.',
      );
    case 'text':
      return t('scheduledTasks.editor.textRequired', 'Write the message or instructions.');
    default:
      return null;
  }
}

export default function TaskEditor({ workspaceId, initial, task, clientRequestId, submitLabel, busy, blockedReason, notice, onDraftChange, onSubmit, onCancel }: TaskEditorProps) {
  const theme = useTheme();
  const [draft, setDraft] = useState<EditorDraft>(initial);
  const [tried, setTried] = useState(false);
  // A blank message is pointed out only once the message itself was edited.
  const [textEdited, setTextEdited] = useState(false);
  const update = (next: EditorDraft) => {
    setTried(true);
    setDraft(next);
    onDraftChange?.(next);
  };
  const change = (patch: Partial<EditorDraft>) => update({ ...draft, ...patch });
  const context = useMemo(() => ({ scheduledRuns: task?.scheduledRuns, savedMaxRuns: task?.schedule.maxRuns ?? null }), [task]);
  const problems = useMemo(() => draftProblems(draft, context), [draft, context]);
  const schedule = useMemo(() => scheduleOf(draft, new Date()), [draft]);
  const room = useGetRoomMeta(draft.destination.kind === 'newThread' ? null : draft.destination.channelId);
  const offerOwner = !task && draft.destination.kind !== 'newThread' && roomHasChannelAccount(room.data as Record<string, unknown> | undefined);
  const messageProblems = problems.map(problemText).filter((x): x is string => !!x);
  const remote = draft.remote;

  const submit = () => {
    setTried(true);
    if (problems.length === 0 && !blockedReason) onSubmit(draft);
  };

  return (
    <View testID="task-editor" style={{ flexShrink: 1 }}>
      <ScrollView style={{ flexShrink: 1 }} contentContainerStyle={{ gap: space(4), paddingBottom: space(2) }}>
        {notice ? (
          <View testID="task-editor-notice" style={{ padding: space(3), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.blue[5] }}>
            <Text size="xsmall">{notice}</Text>
          </View>
        ) : null}
        <TextInput
          testID="task-editor-name"
          size="small"
          label={t('scheduledTasks.editor.name', 'Task name')}
          value={draft.name}
          maxLength={TASK_NAME_MAX}
          placeholder={t('scheduledTasks.editor.namePlaceholder', 'Weekly summary')}
          onChangeText={(name) => change({ name })}
        />
        <FieldRow
          label={draft.plain ? t('scheduledTasks.editor.message', 'Message') : t('scheduledTasks.editor.instructions', 'Instructions')}
          error={textEdited || draft.text ? messageProblems[0] : null}
          hint={remote ? t('scheduledTasks.editor.remoteLimit', '{{used}} of {{max}} bytes', { used: utf8Length(draft.text), max: REMOTE_PROMPT_MAX_BYTES }) : undefined}
        >
          <TextArea
            testID="task-editor-text"
            value={draft.text}
            accessibilityLabel={draft.plain ? t('scheduledTasks.editor.message', 'Message') : t('scheduledTasks.editor.instructions', 'Instructions')}
            placeholder={draft.plain ? t('scheduledTasks.editor.messagePlaceholder', 'The message to post') : t('scheduledTasks.editor.instructionsPlaceholder', 'What should Corvessa do each time?')}
            onChangeText={(text) => {
              setTextEdited(true);
              change({ text });
            }}
            error={(textEdited || !!draft.text) && messageProblems.length > 0}
          />
        </FieldRow>
        {draft.contentIds.length > 0 ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
            <Caption testID="task-editor-attachments">{t('scheduledTasks.editor.attachments', '{{count}} attachments', { count: draft.contentIds.length })}</Caption>
            <SButton testID="task-editor-remove-attachments" size="xxsmall" variant="ghost" leftIcon="x" label={t('scheduledTasks.editor.removeAttachments', 'Remove attachments')} onPress={() => change({ contentIds: [], attachmentsChannelId: null })} />
          </View>
        ) : null}
        {offerOwner ? (
          <Toggle
            testID="task-editor-owner"
            value={draft.ownAsChannelAccount}
            onChange={(ownAsChannelAccount) => change({ ownAsChannelAccount })}
            label={t('scheduledTasks.editor.ownAsChannelAccount', 'Own and run as this Channel Account')}
            detail={t('scheduledTasks.editor.ownAsChannelAccountDetail', 'The channel account runs it with its own connections and workspace credits.')}
          />
        ) : null}
        <FieldRow label={t('scheduledTasks.editor.whatToPost', 'What to post')}>
          <Segmented
            testID="task-editor-delivery"
            value={draft.plain ? 'message' : 'task'}
            options={[
              { value: 'message', label: t('scheduledTasks.editor.postMessage', 'Post the message') },
              { value: 'task', label: t('scheduledTasks.editor.runTask', 'Run the task and post the result') },
            ]}
            onChange={(kind) => change({ plain: kind === 'message' })}
          />
        </FieldRow>
        {!draft.plain ? (
          <View style={{ gap: space(3) }}>
            <FieldRow label={t('scheduledTasks.editor.runsOn', 'Runs on')}>
              {initial.remote ? (
              <Segmented
                testID="task-editor-runs-on"
                value={remote ? 'remote' : 'agent'}
                options={[
                  { value: 'agent', label: t('scheduledTasks.editor.runsOnAgent', 'Corvessa') },
                  ...(initial.remote ? [{ value: 'remote', label: t('scheduledTasks.editor.runsOnRemote', 'Remote machine') }] : []),
                ]}
                onChange={(where) => change({ remote: where === 'remote' ? initial.remote : null })}
              />
              ) : (
                <Text testID="task-editor-runs-on">{t('scheduledTasks.editor.runsOnAgent', 'Corvessa')}</Text>
              )}
            </FieldRow>
            {remote ? (
              <View style={{ gap: space(2) }}>
                <Caption testID="task-editor-remote">{t('scheduledTasks.editor.remoteTarget', '{{provider}} on {{machine}}, in {{root}}', { provider: remote.provider, machine: remote.machineId, root: remote.root })}</Caption>
                <Segmented
                  testID="task-editor-checkout"
                  value={remote.checkout}
                  options={[
                    { value: 'root', label: t('scheduledTasks.editor.checkoutRoot', 'In place') },
                    { value: 'worktree', label: t('scheduledTasks.editor.checkoutWorktree', 'New worktree') },
                  ]}
                  onChange={(checkout) => change({ remote: { ...remote, checkout } })}
                />
              </View>
            ) : null}
            <Toggle testID="task-editor-publish-instruction" value={draft.publishInstruction} onChange={(publishInstruction) => change({ publishInstruction })} label={t('scheduledTasks.editor.publishInstruction', 'Post the instruction in the channel or thread')} />
            <Toggle testID="task-editor-share-session" value={draft.shareSession} onChange={(shareSession) => change({ shareSession })} label={t('scheduledTasks.editor.shareSession', 'Share the session with the channel')} />
          </View>
        ) : null}
        <View style={{ gap: space(2) }}>
          <Text weight="semibold">{t('scheduledTasks.editor.schedule', 'Schedule')}</Text>
          <ScheduleFields draft={draft} problems={problems} showProblems={tried} onChange={change} />
          <NextRunPreview workspaceId={workspaceId} schedule={schedule} taskId={task?.taskId} clientRequestId={clientRequestId} owner={ownerOf(draft)} />
        </View>
        <View style={{ gap: space(2) }}>
          <Text weight="semibold">{t('scheduledTasks.editor.destination.title', 'Destination')}</Text>
          <DestinationFields workspaceId={workspaceId} value={draft.destination} problems={problems} showProblems={tried} onChange={(destination) => update(withDestination(draft, destination))} />
        </View>
      </ScrollView>
      <View style={{ flexDirection: 'row', justifyContent: 'flex-end', alignItems: 'center', gap: space(2), paddingTop: space(3), borderTopWidth: 1, borderTopColor: theme.border.subtle }}>
        {blockedReason ? (
          <Caption intent="error" style={{ flex: 1 }}>
            {blockedReason}
          </Caption>
        ) : null}
        <SButton testID="task-editor-cancel" size="small" variant="ghost" label={t('scheduledTasks.editor.cancel', 'Cancel')} onPress={onCancel} />
        <SButton
          testID="task-editor-submit"
          size="small"
          intent="primary"
          label={submitLabel}
          loading={busy}
          disabled={busy || problems.length > 0 || !!blockedReason}
          onPress={submit}
        />
      </View>
    </View>
  );
}
