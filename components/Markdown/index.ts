export { Markdown, type MarkdownProps } from './Markdown';
export { handleMarkdownLink, type FilesPanelRequest, type OpenFilesPanel } from './linkPress';
export { useAuthenticatedMarkdownImages } from './useAuthenticatedMarkdownImages';
