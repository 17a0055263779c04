export { OutputFilePanel, type OutputFilePanelProps } from './OutputFilePanel';
export { SavedTaskActivity, type SavedTaskActivityProps } from './SavedTaskActivity';
export { savedActivityParts, savedOutputFiles, taskToolLabel, type SavedOutputFile } from './savedActivity';
export { DownloadRefusedError, downloadUrlToDisk } from './download';
