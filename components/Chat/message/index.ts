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
  EDisplayPriority,
  buildMessageActions,
  toMenuItems,
  toolbarActions,
  type MessageAction,
  type MessageActionGroup,
  type MessageDefaultAction,
} from './actions';
export { LONG_PRESS_MS, swallowTrailingClick, useLongPress } from './longPress';
export { MessageTimeLine } from './MessageTimeLine';
export { ReplySummary, replySummaryDisplay } from './ReplySummary';
export { ThreadRootSeparator, threadRootSeparatorLabel } from './ThreadRootSeparator';
export { ThreadActivity, threadActivityState, type ThreadActivityState } from './ThreadActivity';
export { UserMessage } from './UserMessage';
export { AgentMessage } from './AgentMessage';
export { CLAMP_HEIGHT_PX } from './ClampedText';
