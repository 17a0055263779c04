import { isHttpUrl } from '@/lib/agent-sessions';

// Saves a signed file URL under a name. The URL needs no credentials, so the page fetches it and hands the bytes
// to the browser's save; where that is refused (a cross-origin answer without CORS), the link opens in a new tab.

export class DownloadRefusedError extends Error {
  constructor() {
    super('Only http(s) files are downloaded.');
    this.name = 'DownloadRefusedError';
  }
}

function clickLink(href: string, name: string): void {
  const link = document.createElement('a');
  link.href = href;
  link.download = name;
  link.rel = 'noopener noreferrer';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

export async function downloadUrlToDisk(url: string, name: string): Promise<void> {
  if (!isHttpUrl(url)) throw new DownloadRefusedError();
  if (typeof document === 'undefined') throw new DownloadRefusedError();
  let blobUrl: string | null = null;
  try {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    blobUrl = URL.createObjectURL(await response.blob());
    clickLink(blobUrl, name);
  } catch (error) {
    if (error instanceof TypeError && typeof window !== 'undefined') {
      window.open(url, '_blank', 'noopener,noreferrer');
      return;
    }
    throw error;
  } finally {
    if (blobUrl) {
      const revoke = blobUrl;
      setTimeout(() => URL.revokeObjectURL(revoke), 60000);
    }
  }
}
