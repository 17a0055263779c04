import { invoke, shellBridge } from './bridge';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

interface UpdateMetadata {
  rid: number;
  version: string;
}

export interface Update {
  readonly version: string;
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
  close(): Promise<void>;
}

function toUpdate(meta: UpdateMetadata): Update {
  return {
    version: meta.version,
    downloadAndInstall(onEvent) {
      const channel = new (shellBridge().Channel)<DownloadEvent>((message) => onEvent?.(message));
      return invoke<void>('plugin:updater|download_and_install', { rid: meta.rid, onEvent: channel });
    },
    close() {
      return invoke<void>('plugin:resources|close', { rid: meta.rid });
    },
  };
}

export async function check(): Promise<Update | null> {
  const meta = await invoke<UpdateMetadata | null>('plugin:updater|check');
  return meta && typeof meta.version === 'string' ? toUpdate(meta) : null;
}
