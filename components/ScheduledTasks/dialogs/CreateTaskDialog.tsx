import { useQueryClient } from '@tanstack/react-query';
import React, { Suspense, useMemo, useState } from 'react';
import { useWindowDimensions, View } from 'react-native';

import { Caption, FormSkeleton, SButton, showSuccessToast } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { randomUuid } from '@/lib/composer';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { roomDisplayName, roomMetaQuery } from '@/lib/rooms';
import { scheduledTaskTexts, useCreateScheduledTask, useScheduledTaskAccess, type ScheduledTask, type ScheduledTaskMessage } from '@/lib/scheduled-tasks';
import { space } from '@/lib/theme';

import { creationDraft, editorNewDraft, type DestinationDraft, type EditorDraft } from '../editor/draft';
import { draftToCreateBody } from '../editor/taskBody';
import { LazyTaskEditor } from '../editor/lazy';
import { scheduledToastDetail, scheduledToastTitle, taskRoomId } from '../taskText';

export interface CreateTaskDialogProps {
  workspaceId: string;
  /** Names the stored request, so that a retry after a reload is the same request: the room, or the screen. */
  storageKey: string;
  onClose: () => void;
  onCreated?: (task: ScheduledTask) => void;
  destination?: Partial<DestinationDraft>;
  message?: Partial<ScheduledTaskMessage>;
  /** A one-time task, once in an hour. */
  once?: boolean;
  /** "editor": the task editor's defaults (every 900 s) instead of the creation dialog's (Monday 09:00). */
  defaults?: 'dialog' | 'editor';
}

/** The title follows what the form would post. */
export const creationTitle = (plain: boolean) => (plain ? t('scheduledTasks.create.titleMessage', 'New scheduled message') : t('scheduledTasks.create.titleTask', 'New task'));

export function CreateTaskDialog({ workspaceId, storageKey, onClose, onCreated, destination, message, once, defaults = 'dialog' }: CreateTaskDialogProps) {
  const queryClient = useQueryClient();
  const { width } = useWindowDimensions();
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  const access = useScheduledTaskAccess(workspaceId);
  const create = useCreateScheduledTask(workspaceId, storageKey);
  const [previewId] = useState(() => create.pending?.body.clientRequestId ?? randomUuid());
  const initial = useMemo<EditorDraft>(() => {
    const base = { now: new Date(), destination, message: { text: '', delivery: 'agent_output' as const, ...message } };
    return defaults === 'editor' ? editorNewDraft(base) : creationDraft({ ...base, once });
    // The form starts once; later prop changes do not reset what was typed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  const [plain, setPlain] = useState(initial.plain);
  const [failure, setFailure] = useState<string | null>(null);

  const announce = async (task: ScheduledTask) => {
    const roomId = taskRoomId(task);
    let location: string | null = null;
    if (roomId) {
      try {
        const meta = await queryClient.fetchQuery(roomMetaQuery(roomId));
        location = roomDisplayName(meta) ?? null;
      } catch {
        location = null;
      }
    }
    showSuccessToast(scheduledToastTitle(location), scheduledToastDetail(task, formatTimestampToDateAndTime));
  };

  const finish = async (task: ScheduledTask) => {
    setFailure(null);
    await announce(task);
    onCreated?.(task);
    onClose();
  };

  const failed = (error: unknown) => setFailure(error instanceof Error ? error.message : scheduledTaskTexts.createFailed());

  const submit = async (draft: EditorDraft) => {
    const body = draftToCreateBody(draft, new Date());
    if (!body) return;
    try {
      await finish(await create.create(body));
    } catch (error) {
      failed(error);
    }
  };

  // The stored request, unchanged: a lost answer cannot turn into a second task.
  const retry = async () => {
    try {
      await finish(await create.retry());
    } catch (error) {
      failed(error);
    }
  };

  const close = () => {
    // A request still waiting for its answer is kept, so that reopening the form can retry it.
    if (!create.canRetry) create.discard();
    onClose();
  };

  const title = creationTitle(plain);
  return (
    <Modal isOpen onClose={close} accessibilityLabel={title} containerStyles={{ width: 640 }} fullscreen={width <= 640}>
      <Modal.Header title={title} onClose={close} />
      <View testID="create-task-dialog" style={{ paddingHorizontal: space(6), paddingBottom: space(5), gap: space(3), maxHeight: width <= 640 ? undefined : 720, flexShrink: 1, flex: width <= 640 ? 1 : undefined }}>
        {failure ? (
          <View testID="create-task-failure" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap' }}>
            <Caption intent="error" style={{ flex: 1 }}>
              {failure}
            </Caption>
            {create.pending ? <SButton testID="create-task-retry" size="small" intent="primary" variant="outline" label={t('scheduledTasks.create.retryButton', 'Retry')} loading={create.isPending} onPress={() => void retry()} /> : null}
          </View>
        ) : null}
        <Suspense fallback={<FormSkeleton fields={5} />}>
          <LazyTaskEditor
            workspaceId={workspaceId}
            initial={initial}
            clientRequestId={previewId}
            submitLabel={t('scheduledTasks.create.submit', 'Create')}
            busy={create.isPending}
            blockedReason={access.isBlocked ? scheduledTaskTexts.blocked() : null}
            onDraftChange={(draft) => setPlain(draft.plain)}
            onSubmit={(draft) => void submit(draft)}
            onCancel={close}
          />
        </Suspense>
      </View>
    </Modal>
  );
}
