export { escapeHtml, markdownToHtml, type MarkdownToHtmlOptions } from './markdownToHtml';
export { escapeMarkdownText, htmlToMarkdown, hasOnlyRestorableLinks, hasOnlyRestorableMentions, isCheckboxList } from './htmlToMarkdown';
export { getAllowedRichTextHref, getSupportedMarkdownLinkHref, RICH_TEXT_ALLOWED_URI_REGEX, RICH_TEXT_AUTOLINK_REGEX } from './hrefs';
export {
  EDITOR_CONVERSION,
  getDraftSeed,
  getMessageEditSeed,
  hasNestedMarkdownLists,
  isSupportedMarkdown,
  isSupportedPocDraftHtml,
  isSupportedPocDraftMarkdown,
  type RichSeed,
} from './seeds';
export { editorMentionsFromMarkdown } from './mentions';
export {
  MENTION_CLIPBOARD_MIME,
  clipboardHtmlToMarkdown,
  decodeMentionClipboard,
  encodeMentionClipboard,
  getHtmlFromClipboard,
  hasFormattingWorthPreserving,
  hasHtmlContent,
  htmlToPlainText,
  mentionFormFromClipboard,
  rememberMentionCopy,
  type MentionClipboard,
} from './clipboard';
export { normalizeLineBreaks, plainFieldCopy, plainPaste, type PlainPasteClipboard } from './plainClipboard';
export { pastedImageFile, pastedImageFiles, pastedImageName } from './pastedImage';
export { findShortcodes, type ShortcodeMatch } from './shortcodes';
