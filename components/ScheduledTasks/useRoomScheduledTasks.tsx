import { useRouter } from 'expo-router';
import React, { useState, type ReactElement } from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { useEnableScheduledTasksV2 } from '@/lib/flags';

import { CreateTaskDialog } from './dialogs/CreateTaskDialog';
import { scheduledTaskHref } from './routeParams';

export interface RoomScheduledTasks {
  /** "New scheduled task": the creation dialog aimed at the room (and its open thread). */
  newScheduledTask: () => void;
  dialog: ReactElement | null;
}

/** The room actions of scheduled tasks, for a room's header menu. */
export function useRoomScheduledTasks(roomId: string, threadRootId: string | null, workspaceId?: string): RoomScheduledTasks {
  const router = useRouter();
  const v2 = useEnableScheduledTasksV2();
  const { workspace } = useActiveWorkspace();
  const ws = workspaceId ?? workspace?.id;
  const [open, setOpen] = useState(false);
  const dialog =
    open && ws ? (
      <CreateTaskDialog
        workspaceId={ws}
        storageKey={`room:${roomId}`}
        destination={{ kind: 'existing', channelId: roomId, threadRootId }}
        onClose={() => setOpen(false)}
        onCreated={(task) => router.push(scheduledTaskHref(v2, ws, task.taskId) as never)}
      />
    ) : null;
  return {
    newScheduledTask: () => setOpen(true),
    dialog,
  };
}
