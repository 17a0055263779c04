export {
  MessageDialogsProvider,
  useMessageDialogs,
  type MessageAnchor,
  type MessageDialogs,
  type MessageDialogsProviderProps,
  type RichEditRequest,
} from './MessageDialogsProvider';
export { DeleteMessageDialog, type DeleteMessageDialogProps } from './DeleteMessageDialog';
export { FeedbackDialog, type FeedbackDialogProps } from './FeedbackDialog';
export { EditPermissionNotice, type EditPermissionNoticeProps, type EditRefusal } from './EditPermissionNotice';
