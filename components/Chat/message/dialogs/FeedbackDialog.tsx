import type { Message } from '@/lib/messages';

export interface FeedbackDialogProps {
  roomId: string;
  message: Message;
  onClose(): void;
}

export function FeedbackDialog(_props: FeedbackDialogProps) {
  return null;
}
