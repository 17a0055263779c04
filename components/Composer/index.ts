export { MessageInput, type MessageInputHandle, type MessageInputProps, type MessageInputRenderSlots } from './MessageInput';
export {
  MessageInputContextProvider,
  useEditingMessageId,
  useMessageInputContext,
  useOptionalMessageInputContext,
  type ComposerInputHandle,
  type MessageInputContextProviderProps,
  type MessageInputContextValue,
} from './MessageInputContext';
export { ChatBar, type ChatBarProps } from './ChatBar';
export { PlainMessageField, type PlainMessageFieldHandle, type PlainMessageFieldProps } from './PlainMessageField';
export { AttachmentStrip } from './AttachmentStrip';
export { UploadProgressPanel } from './UploadProgressPanel';
export { RichMessageEditComposer, type RichMessageEditComposerProps } from './rich/RichMessageEditComposer';
export { DictationBar, DictationButton } from './dictation';
