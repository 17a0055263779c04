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
