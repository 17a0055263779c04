import { ENotificationLevel, useCanDeleteMessage, type Message } from '@/lib/messages';
import { useGetRoomMeta, useUpdateReplyNotification } from '@/lib/rooms';

import { useMessageAnchor } from './context';
import { useMessageDialogs as useDialogs } from './dialogs';

// The one place the actions reach the message dialogs (edit check, delete, feedback), the delete rights and the
// follow change.

export interface MessageDialogsBridge {
  canDelete: boolean;
  startEdit(message: Message): void;
  openDeleteDialog(message: Message): void;
  openFeedbackDialog(message: Message): void;
  toggleFollow(message: Message): void;
}

export function useMessageDialogs(message: Message, roomId: string): MessageDialogsBridge {
  const dialogs = useDialogs();
  const anchor = useMessageAnchor();
  const meta = useGetRoomMeta(roomId);
  const canDelete = useCanDeleteMessage(message, meta.data);
  const follow = useUpdateReplyNotification(roomId);
  return {
    canDelete,
    startEdit: (m) => dialogs.startEdit(m, anchor),
    openDeleteDialog: (m) => dialogs.openDeleteDialog(m, anchor),
    openFeedbackDialog: (m) => dialogs.openFeedbackDialog(m),
    toggleFollow: (m) =>
      follow.mutate({
        replyRootId: m.id,
        level: m.replyMembership?.notificationLevel === ENotificationLevel.Following ? ENotificationLevel.Muted : ENotificationLevel.Following,
      }),
  };
}
