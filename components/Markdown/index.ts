export { Markdown, type MarkdownProps } from './Markdown';
export { CodeBlock, CodeHeaderButton, CodeText, canWrap, isMermaidLanguage } from './CodeBlock';
export { CodeExpandProvider, useCodeExpand, type ExpandCode } from './codeExpand';
export { highlightCode, type HighlightPiece } from './highlight';
export { MermaidView, type DiagramSize, type MermaidViewProps } from './MermaidView';
export { handleMarkdownLink, type FilesPanelRequest, type OpenFilesPanel } from './linkPress';
export { useAuthenticatedMarkdownImages } from './useAuthenticatedMarkdownImages';
export { markdownForClipboard, type CopiedMarkdown } from './copyHtml';
