import { isHttpUrl } from '@/lib/agent-sessions';
import { saveBlob } from '@/lib/api';

// Saves a signed file URL under a name. The URL needs no credentials, so the page fetches it and hands the bytes
// to the browser's save; where that is refused (a cross-origin answer without CORS), the link opens in a new tab.

export class DownloadRefusedError extends Error {
  constructor() {
    super('Only http(s) files are downloaded.');
    this.name = 'DownloadRefusedError';
  }
}

export async function downloadUrlToDisk(url: string, name: string): Promise<void> {
  if (!isHttpUrl(url)) throw new DownloadRefusedError();
  if (typeof document === 'undefined') throw new DownloadRefusedError();
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    saveBlob(await response.blob(), name);
  } catch (error) {
    if (error instanceof TypeError && typeof window !== 'undefined') {
      window.open(url, '_blank', 'noopener,noreferrer');
      return;
    }
    throw error;
  }
}
