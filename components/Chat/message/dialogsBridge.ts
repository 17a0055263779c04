import type { Message } from '@/lib/messages';

import { useMessageListControls } from './context';

// The one place the actions reach the message dialogs (edit check, delete, feedback) and the follow change.

export interface MessageDialogsBridge {
  useCanDelete(message: Message, roomId: string): boolean;
  startEdit(message: Message): void;
  openDeleteDialog(message: Message): void;
  openFeedbackDialog(message: Message): void;
  toggleFollow(roomId: string, message: Message): void;
}

function useCanDeleteOwn(message: Message): boolean {
  const { currentUserId } = useMessageListControls();
  return !!currentUserId && message.userId === currentUserId;
}

export function useMessageDialogs(): MessageDialogsBridge {
  const controls = useMessageListControls();
  return {
    useCanDelete: useCanDeleteOwn,
    startEdit: (message) => controls.editMessage?.(message),
    openDeleteDialog: () => undefined,
    openFeedbackDialog: () => undefined,
    toggleFollow: () => undefined,
  };
}
