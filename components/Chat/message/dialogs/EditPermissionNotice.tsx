import type { MessageAnchor } from './MessageDialogsProvider';

export type EditRefusal = 'refused' | 'failed';

export interface EditPermissionNoticeProps {
  refusal: EditRefusal;
  anchor?: MessageAnchor;
  onClose(): void;
}

export function EditPermissionNotice(_props: EditPermissionNoticeProps) {
  return null;
}
