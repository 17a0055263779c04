// The message actions' own rules that need no screen: quick reactions, links to a message, the message as
// markdown, and writing to the clipboard.

export { COMMON_REACTIONS, QUICK_REACTION_COUNT, quickReactions } from './reactions';
export { buildMessageLink, repliesViewHref, roomPathInTab, type MessageLinkInput } from './link';
export { messageMarkdown, replySummaryText } from './markdown';
export { copyRichText, copyString, type RichClipboardText } from './clipboard';
export { COPY_FEEDBACK_MS } from './constants';
