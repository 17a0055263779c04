import { ENotificationLevel, useCanDeleteMessage, type Message } from '@/lib/messages';
import { useGetRoomMeta, useUpdateReplyNotification } from '@/lib/rooms';

import { useMessageAnchor, useMessageListControls } from './context';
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
  const controls = useMessageListControls();
  const anchor = useMessageAnchor();
  const meta = useGetRoomMeta(roomId);
  const canDelete = useCanDeleteMessage(message, meta.data);
  const follow = useUpdateReplyNotification(roomId);
  return {
    canDelete,
    // The author may always edit: the composer takes the message at once, inside the choice, instead of after the
    // permission check (the rich composer loops when editing starts once the menu has closed).
    startEdit: (m) => {
      if (controls.editMessage && !!controls.currentUserId && m.userId === controls.currentUserId) controls.editMessage(m);
      else dialogs.startEdit(m, anchor);
    },
    openDeleteDialog: (m) => dialogs.openDeleteDialog(m, anchor),
    openFeedbackDialog: (m) => dialogs.openFeedbackDialog(m),
    toggleFollow: (m) =>
      follow.mutate({
        replyRootId: m.id,
        level: m.replyMembership?.notificationLevel === ENotificationLevel.Following ? ENotificationLevel.Muted : ENotificationLevel.Following,
      }),
  };
}
