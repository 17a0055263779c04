import React, { Suspense, useState } from 'react';
import { useWindowDimensions, View } from 'react-native';

import { Caption, FormSkeleton, showSuccessToast } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { actionErrorText, scheduledTaskTexts, useSaveTask, useScheduledTaskAccess, type ScheduledTask } from '@/lib/scheduled-tasks';
import { space } from '@/lib/theme';

import { draftFromTask, type EditorDraft } from '../editor/draft';
import { draftToPatch } from '../editor/taskBody';
import { LazyTaskEditor } from '../editor/lazy';

export interface EditTaskDialogProps {
  workspaceId: string;
  task: ScheduledTask;
  onClose: () => void;
  /** The task is gone (deleted elsewhere, or access withdrawn). */
  onRemoved?: () => void;
}

/** Editing a saved task; a save that meets a newer version loads that version and says so. */
export function EditTaskDialog({ workspaceId, task, onClose, onRemoved }: EditTaskDialogProps) {
  const { width } = useWindowDimensions();
  const access = useScheduledTaskAccess(workspaceId);
  const save = useSaveTask(workspaceId, task.taskId);
  const [base, setBase] = useState<{ task: ScheduledTask; draft: EditorDraft; notice: string | null; generation: number }>(() => ({
    task,
    draft: draftFromTask(task, new Date()),
    notice: null,
    generation: 0,
  }));
  const [failure, setFailure] = useState<string | null>(null);

  const submit = async (draft: EditorDraft) => {
    const patch = draftToPatch(base.task, draft, new Date());
    if (!patch) return;
    if (Object.keys(patch).length === 0) {
      onClose();
      return;
    }
    setFailure(null);
    try {
      const result = await save.mutateAsync({ patch });
      if (result.status === 'changed') {
        if (result.task) setBase((b) => ({ task: result.task!, draft: draftFromTask(result.task!, new Date()), notice: scheduledTaskTexts.changedReloaded(), generation: b.generation + 1 }));
        else setFailure(scheduledTaskTexts.changedNotLoaded());
        return;
      }
      if (result.status === 'removed') {
        onRemoved?.();
        onClose();
        return;
      }
      if (result.status === 'notResumed') setFailure(scheduledTaskTexts.notResumed());
      showSuccessToast(t('scheduledTasks.edit.saved', 'Task saved'));
      onClose();
    } catch (error) {
      setFailure(actionErrorText(error, scheduledTaskTexts.saveFailed()));
    }
  };

  const title = t('scheduledTasks.edit.title', 'Edit task');
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title} containerStyles={{ width: 640 }} fullscreen={width <= 640}>
      <Modal.Header title={title} onClose={onClose} />
      <View testID="edit-task-dialog" style={{ paddingHorizontal: space(6), paddingBottom: space(5), gap: space(3), maxHeight: width <= 640 ? undefined : 720, flexShrink: 1, flex: width <= 640 ? 1 : undefined }}>
        {failure ? (
          <Caption testID="edit-task-failure" intent="error">
            {failure}
          </Caption>
        ) : null}
        <Suspense fallback={<FormSkeleton fields={5} />}>
          <LazyTaskEditor
            // A reloaded version starts the form again.
            key={base.generation}
            workspaceId={workspaceId}
            initial={base.draft}
            task={base.task}
            notice={base.notice}
            submitLabel={t('scheduledTasks.edit.submit', 'Save')}
            busy={save.isPending}
            blockedReason={access.isBlocked ? scheduledTaskTexts.blocked() : null}
            onSubmit={(draft) => void submit(draft)}
            onCancel={onClose}
          />
        </Suspense>
      </View>
    </Modal>
  );
}
