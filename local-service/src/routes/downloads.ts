import { sendError } from '../http';
import type { ServiceContext } from '../server';

import { DEFAULT_CLIENT_VERSION } from './client-version';

// The download addresses the update server's desktop manifest (src/updates) gives browsers. The local stand-in
// publishes no installers: each download address answers with a page that says so.

const DESKTOP_MANIFEST_PATH = '/corvessa/latest/latest.json';

interface DesktopBuild {
  platform: 'windows-x86_64' | 'darwin-universal';
  label: string;
  // The files a download link may name: the manifest's own, and the disk image browsers offer for macOS.
  files: string[];
}

const VERSION = DEFAULT_CLIENT_VERSION.latest_version.windows;

export const DESKTOP_BUILDS: readonly DesktopBuild[] = [
  { platform: 'windows-x86_64', label: 'Windows (64-bit)', files: [`Corvessa_${VERSION}_x64-setup.exe`] },
  { platform: 'darwin-universal', label: 'macOS (Universal)', files: [`Corvessa_${VERSION}_universal.app.tar.gz`, `Corvessa_${VERSION}_universal.dmg`] },
];

const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);

function downloadPage(build: DesktopBuild): string {
  const title = `Corvessa ${VERSION} for ${build.label}`;
  return `<!DOCTYPE html><html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width">
<title>${escapeHtml(title)} (local)</title>
<style>body{font:16px/1.5 system-ui,sans-serif;margin:0;display:grid;place-items:center;min-height:100vh;background:#f7f7f8;color:#1f1f23}
main{max-width:32rem;padding:2rem;background:#fff;border:1px solid #e4e4e7;border-radius:12px}
@media (prefers-color-scheme:dark){body{background:#191919;color:#ececef}main{background:#232326;border-color:#3a3a3f}}</style>
</head><body><main><h1>${escapeHtml(title)}</h1>
<p>This is the local stand-in service, which publishes no installers. In a deployment this address is the signed
installer listed in the update server's manifest (<code>${DESKTOP_MANIFEST_PATH}</code> on
<code>EXPO_PUBLIC_UPDATE_SERVER_URL</code>).</p></main></body></html>`;
}

export function registerDownloadRoutes({ router }: ServiceContext): void {
  router.get('/downloads/:file', ({ res, params }) => {
    const build = DESKTOP_BUILDS.find((b) => b.files.includes(params.file));
    if (!build) {
      sendError(res, 404, { error: 'No such download', code: 'not_found' });
      return;
    }
    res.writeHead(200, {
      'Content-Type': 'text/html; charset=utf-8',
      'Cache-Control': 'no-store',
      'Content-Security-Policy': "default-src 'none'; style-src 'unsafe-inline'",
    });
    res.end(downloadPage(build));
  });
}
