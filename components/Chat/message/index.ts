export { MessageItem } from './MessageItem';
export type { MessageItemDecorations, MessageItemProps, MessageView } from './types';
export {
  EModals,
  MessageAnchorContext,
  MessageListControlsProvider,
  ModalContextProvider,
  useMessageAnchor,
  useMessageListControls,
  useModalContext,
  type MessageListControls,
  type ModalContextValue,
} from './context';
export {
  ACTION_BAR_KEYS,
  COPY_LINK_ACTION_KEY,
  COPY_MESSAGE_ACTION_KEY,
  EDisplayPriority,
  FOLLOW_REPLIES_ITEM_KEY,
  actionBarActions,
  buildMessageActions,
  toMenuItems,
  toolbarActions,
  type MessageAction,
  type MessageActionGroup,
  type MessageActionsInput,
  type MessageDefaultAction,
} from './actions';
export { copyRichTextFromMarkdown, useCopyRoomLinkWithMessageId, type RowActionContext } from './useMessageActionList';
export { MessageActionBar, MessageToolbar } from './MessageToolbar';
export { LONG_PRESS_MS, swallowTrailingClick, useLongPress } from './longPress';
export { MessageTimeLine } from './MessageTimeLine';
export { ReplySummary } from './ReplySummary';
export { ThreadRootSeparator } from './ThreadRootSeparator';
export { ThreadActivity } from './ThreadActivity';
export { UserMessage } from './UserMessage';
export { AgentMessage } from './AgentMessage';
export { CLAMP_HEIGHT_PX } from './ClampedText';
export {
  MessageDialogsProvider,
  useMessageDialogs,
  type MessageAnchor,
  type MessageDialogs,
  type MessageDialogsProviderProps,
  type RichEditRequest,
} from './dialogs';
