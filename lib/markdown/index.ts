export * from './constants';
export { outsideMarkdownCode, outsideInlineCode } from './code';
export { cleanseMessage, renderImagesAsText, stripHtmlTags } from './cleanse';
export {
  buildCitationLink,
  buildCitationNumberMap,
  isCitationUrl,
  normalizeCitationUrl,
  normalizeFenceClosingsWithTrailingCitations,
  preprocessCitations,
  stripCitationLinksFromMarkdownCode,
  stripCitationParam,
  stripInternalCitationMarkers,
  withCitationParam,
  type CitationNumberMap,
} from './citations';
export { buildMentionLink, MENTION_RE, parseMentionLink, preprocessMentions, TRIGGER_CHAR_TO_TYPE, type MentionType } from './mentions';
export { linkifyBareUrls } from './linkify';
export { normalizeBlockMathSpacing, normalizeMathDelimiters, unwrapMathCodeFences } from './math';
export { splitSegments, type Segment } from './segments';
export { clearPreprocessCache, preprocessCacheStats, preprocessMarkdown, preprocessMarkdownCached } from './preprocess';
export {
  applyGroundingCitationsToMarkdown,
  applyGroundingCitationsToTextParts,
  type GroundingCitation,
  type GroundingMetadata,
  type GroundingSource,
} from './grounding';
export { buildMemoryCitationLink, linkMemoryCitations, memoryCitationFromLink, parseMemoryCitation, type MemoryCitation } from './memory';
export { citationTarget, isAllowedIconUrl, isAllowedImageUrl, isAllowedLinkUrl, isHttpUrl } from './links';
export {
  blockUnresolvedMarkdownImageUrls,
  fetchAuthenticatedImageDataUrl,
  fetchAuthenticatedImageObjectUrl,
  findInternalMarkdownImageUrls,
  isInternalFsImageUrl,
  parseAttachmentImageLink,
  replaceMarkdownImageUrls,
  toAbsoluteApiUrl,
  type AttachmentImageRef,
  type MarkdownImageRef,
} from './images';
export {
  ATTACHMENT_READ_FRESH_MS,
  ATTACHMENT_READ_KEEP_MS,
  attachmentContentUrl,
  attachmentImageQueryKey,
  loadAttachmentImage,
  readAttachmentImageRecord,
  type AttachmentImageReadSource,
  type AttachmentImageRecord,
  type LoadedImage,
} from './attachmentImages';
export { prepareMessageMarkdown, type PreparedMessage } from './pipeline';
