export { Markdown, type MarkdownProps } from './Markdown';
export { CodeBlock } from './CodeBlock';
export { handleMarkdownLink, type FilesPanelRequest, type OpenFilesPanel } from './linkPress';
export { useAuthenticatedMarkdownImages } from './useAuthenticatedMarkdownImages';
export { markdownForClipboard, type CopiedMarkdown } from './copyHtml';
