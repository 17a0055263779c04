import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';

import type { Page } from 'playwright-core';

import { SIGNED_IN_EMAIL } from '../../local-service/src/chat';
import { PIXEL_PNG } from '../../local-service/src/chat/fileRoutes';
import { seededRoomId } from '../../local-service/src/chat/seed';
import { credentialsOf } from '../../local-service/src/server';
import type { RequestRecord } from '../../local-service/src/state';
import { signInForAccessToken } from '../../local-service/src/testing/signIn';

import { bundleForBrowser } from './bundle';
import { assert, assertEqual, test } from './harness';

const PAGE_PATH = '/__e2e/markdown';
const GENERAL = seededRoomId('general');

interface OtherRequest {
  path: string;
  auth: RequestRecord['auth'];
  cookies: boolean;
}

// Another origin (its own port) that serves a PNG at any path and logs whether each request carried credentials.
async function startOtherOrigin(): Promise<{ server: Server; url: string; seen: OtherRequest[] }> {
  const seen: OtherRequest[] = [];
  const server = createServer((req, res) => {
    seen.push({ path: new URL(req.url ?? '/', 'http://other').pathname, ...credentialsOf(req) });
    res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': PIXEL_PNG.length, 'Access-Control-Allow-Origin': '*' });
    res.end(PIXEL_PNG);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${(server.address() as AddressInfo).port}`, seen };
}

async function servePage(page: Page, baseUrl: string, script: string, messages: string[], token: string): Promise<void> {
  const html =
    '<!doctype html><html><head><meta charset="utf-8">' +
    `<script>window.__RUNTIME_ENV__=${JSON.stringify({ EXPO_PUBLIC_API_URL: baseUrl })};` +
    `window.__MESSAGES__=${JSON.stringify(messages).replace(/</g, '\\u003c')};window.__TOKEN__=${JSON.stringify(token)};</script>` +
    `</head><body><div id="root"></div><script src="${PAGE_PATH}.js"></script></body></html>`;
  await page.route((url) => url.pathname.startsWith(PAGE_PATH), (route) => {
    const isScript = new URL(route.request().url()).pathname.endsWith('.js');
    return route.fulfill(isScript ? { contentType: 'text/javascript', body: script } : { contentType: 'text/html', body: html });
  });
}

test('file-system images carry the token to the API origin only, and never across a redirect', async ({ baseUrl, context, newPage }) => {
  const other = await startOtherOrigin();
  try {
    const token = await signInForAccessToken(baseUrl, SIGNED_IN_EMAIL);
    const own = `/api/v1/fs/${GENERAL}/read/images/pixel.png`;
    const moved = `/api/fs/${GENERAL}/download/data/images/chart.png`;
    const redirect = await fetch(`${baseUrl}/__local/fs/redirect`, {
      method: 'POST',
      body: JSON.stringify({ room_id: GENERAL, path: 'images/chart.png', location: `${other.url}/stolen.png` }),
    });
    assertEqual(redirect.status, 200, 'the redirect control');
    await fetch(`${baseUrl}/__local/requests`, { method: 'DELETE' });

    const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
    // The page is answered by the test, not from an address, so Chromium asks before it reaches the loopback origin.
    await context.grantPermissions(['local-network-access'], { origin: baseUrl });
    const page = await newPage();
    await servePage(page, baseUrl, script, [
      `![own](${own})`,
      `![moved](${moved})`,
      `![foreign fs](${other.url}/api/fs/${GENERAL}/read/images/pixel.png)`,
      `![foreign](${other.url}/pic.png)`,
    ], token);
    await page.goto(`${baseUrl}${PAGE_PATH}`);
    await page.locator('#m0 img[src^="blob:"]').waitFor({ timeout: 10000 });
    await page.locator(`#m3 img[src="${other.url}/pic.png"]`).waitFor({ timeout: 10000 });
    // The refused loads fall back to their own URLs: the redirected one is shown as text, the foreign one directly.
    await page.locator(`#m2 img[src="${other.url}/api/fs/${GENERAL}/read/images/pixel.png"]`).waitFor({ timeout: 10000 });
    await page.waitForFunction(() => !document.querySelector('#m1 img'), null, { timeout: 10000 });
    // Every image drawn has finished loading, so the logs are complete.
    await page.waitForFunction(
      () => Array.from(document.querySelectorAll('img')).every((img) => img.complete && img.naturalWidth > 0),
      null,
      { timeout: 10000 },
    );

    const log = ((await (await fetch(`${baseUrl}/__local/requests`)).json()) as { requests: RequestRecord[] }).requests;
    const fsLog = log.filter((r) => r.path.includes('/fs/'));
    const of = (p: string) => fsLog.filter((r) => r.path === p).map(({ auth, cookies, status }) => ({ auth, cookies, status }));
    assertEqual(of(own), [{ auth: 'bearer', cookies: false, status: 200 }], `the API-origin image, once with the token: ${JSON.stringify(fsLog)}`);
    assertEqual(of(moved), [{ auth: 'bearer', cookies: false, status: 302 }], `the redirected image, asked once: ${JSON.stringify(fsLog)}`);
    assertEqual(fsLog.length, 2, `no other file-system requests reached the service: ${JSON.stringify(fsLog)}`);

    assert(!other.seen.some((r) => r.path === '/stolen.png'), `the redirect target was never fetched: ${JSON.stringify(other.seen)}`);
    assertEqual(
      other.seen.map((r) => r.path).sort(),
      ['/api/fs/' + GENERAL + '/read/images/pixel.png', '/pic.png'],
      'the two foreign images were loaded directly',
    );
    for (const r of other.seen) assertEqual(r.auth, 'none', `no token to ${r.path}`);
  } finally {
    // Chromium keeps its connections open: they are ended so the server can close.
    other.server.closeAllConnections();
    await new Promise((resolve) => other.server.close(resolve));
  }
});

test('attachment images: the record is read with the token, an API content URL is fetched with it, another origin’s is used directly, a non-image stays a link', async ({ baseUrl, context, newPage }) => {
  const other = await startOtherOrigin();
  try {
    const token = await signInForAccessToken(baseUrl, SIGNED_IN_EMAIL);
    const own = `/api/v1/fs/${GENERAL}/read/images/pixel.png`;
    const records: Record<string, Record<string, unknown>> = {
      att_own: { mime_type: 'image/png', binary: true, content_url: own },
      att_cdn: { mime_type: 'image/png', binary: true, signed_url: `${other.url}/signed.png?sig=1`, signed_url_expires_at: '2999-01-01T00:00:00Z' },
      att_pdf: { mime_type: 'application/pdf', binary: true, content_url: `${other.url}/doc.pdf` },
    };
    const reads: { id: string; auth: string | undefined; revision: string | null }[] = [];
    await fetch(`${baseUrl}/__local/requests`, { method: 'DELETE' });

    const script = await bundleForBrowser(path.join(__dirname, 'pages', 'markdown.tsx'));
    await context.grantPermissions(['local-network-access'], { origin: baseUrl });
    const page = await newPage();
    // The attachments' records are answered here: the local service keeps no attachments of its own.
    await page.route(
      (url) => /\/api\/v1\/messages\/[^/]+\/attachments\/\w+$/.test(url.pathname),
      (route) => {
        const url = new URL(route.request().url());
        const id = url.pathname.split('/').pop()!;
        reads.push({ id, auth: route.request().headers().authorization, revision: url.searchParams.get('revision') });
        return route.fulfill({ contentType: 'application/json', headers: { 'Access-Control-Allow-Origin': '*' }, body: JSON.stringify(records[id]) });
      },
    );
    await servePage(page, baseUrl, script, [
      `![own](/r/${GENERAL}?attachmentId=att_own&amp;revisionId=r2)`,
      `![cdn](/r/${GENERAL}?attachmentId=att_cdn)`,
      `![pdf](/r/${GENERAL}?attachmentId=att_pdf)`,
    ], token);
    await page.goto(`${baseUrl}${PAGE_PATH}`);
    await page.locator('#m0 img[src^="blob:"]').waitFor({ timeout: 10000 });
    await page.locator(`#m1 img[src="${other.url}/signed.png?sig=1"]`).waitFor({ timeout: 10000 });
    await page.locator('#m2').getByRole('link', { name: 'pdf' }).waitFor({ timeout: 10000 });
    assert((await page.locator('#m2 img').count()) === 0, 'the non-image attachment is drawn as a link');
    await page.waitForFunction(() => Array.from(document.querySelectorAll('img')).every((img) => img.complete && img.naturalWidth > 0), null, { timeout: 10000 });

    assertEqual(
      reads.sort((a, b) => a.id.localeCompare(b.id)),
      [
        { id: 'att_cdn', auth: `Bearer ${token}`, revision: null },
        { id: 'att_own', auth: `Bearer ${token}`, revision: 'r2' },
        { id: 'att_pdf', auth: `Bearer ${token}`, revision: null },
      ],
      'each record read once, with the revision the link names',
    );
    const log = ((await (await fetch(`${baseUrl}/__local/requests`)).json()) as { requests: RequestRecord[] }).requests;
    const fsLog = log.filter((r) => r.path.includes('/fs/')).map(({ path: p, auth, cookies, status }) => ({ path: p, auth, cookies, status }));
    assertEqual(fsLog, [{ path: own, auth: 'bearer', cookies: false, status: 200 }], 'the API content URL, once with the token');
    assertEqual(other.seen.map((r) => [r.path, r.auth]), [['/signed.png', 'none']], 'the signed URL of another origin was loaded directly, without the token; the PDF never');
  } finally {
    other.server.closeAllConnections();
    await new Promise((resolve) => other.server.close(resolve));
  }
});
