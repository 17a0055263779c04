import type { Message } from '@/lib/messages';

import type { MessageAnchor } from './MessageDialogsProvider';

export interface DeleteMessageDialogProps {
  roomId: string;
  message: Message;
  anchor?: MessageAnchor;
  currentUserId?: string | null;
  onDeleted?(messageId: string): void;
  onClose(): void;
}

export function DeleteMessageDialog(_props: DeleteMessageDialogProps) {
  return null;
}
