import { randomBytes } from 'node:crypto';

import type { Browser, Page } from 'playwright-core';

import { signInThroughLogin } from './accounts-signin';
import { accessToken } from './chat-room-page';
import { launchChromium } from './chromium';
import { assert, assertEqual, test, type TestContext } from './harness';
import { waitFor } from './realtime-page';

// A live call in Chromium with its fake camera and microphone, against the local service's echoing live socket.

interface Received {
  socket_id: number;
  room_id: string;
  type: string;
  at: number;
}

interface LiveLog {
  sockets: { id: number; room_id: string; mode: string }[];
  connections_total: number;
  received: Received[];
}

const liveLog = async (baseUrl: string): Promise<LiveLog> => (await fetch(`${baseUrl}/__local/live`)).json() as Promise<LiveLog>;
const inRoom = (log: LiveLog, roomId: string, type: string) => log.received.filter((r) => r.room_id === roomId && r.type === type);

const FAKE_MEDIA = ['--disable-quic', '--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream', '--autoplay-policy=no-user-gesture-required'];

async function withFakeMedia(ctx: TestContext, viewport: { width: number; height: number }, run: (page: Page, email: string) => Promise<void>) {
  const browser: Browser = await launchChromium(FAKE_MEDIA);
  try {
    const context = await browser.newContext({ viewport });
    await context.grantPermissions(['microphone', 'camera'], { origin: ctx.baseUrl });
    const page = await context.newPage();
    const email = `live-${randomBytes(4).toString('hex')}@example.com`;
    await signInThroughLogin(page, ctx.baseUrl, email);
    await run(page, email);
  } finally {
    await browser.close();
  }
}

async function startNewCall(page: Page, baseUrl: string): Promise<string> {
  await page.goto(`${baseUrl}/live`);
  await page.getByRole('button', { name: 'New', exact: true }).click();
  await page.waitForURL((url) => /^\/live\/[^/]+$/.test(url.pathname), { timeout: 30000 });
  const roomId = decodeURIComponent(new URL(page.url()).pathname.split('/')[2]);
  await page.locator('[role="dialog"][aria-label="Live call"][data-live-status="connected"]').waitFor({ timeout: 30000 });
  return roomId;
}

test('the lobby sends nothing; Start sends audio and the echoed frames are played; ending names the call', async (ctx) => {
  await withFakeMedia(ctx, { width: 1400, height: 900 }, async (page, email) => {
    const roomId = await startNewCall(page, ctx.baseUrl);
    const call = page.locator('[role="dialog"][aria-label="Live call"]');
    assertEqual(await call.getAttribute('data-live-lobby'), 'true', 'a new call opens in the lobby');
    await page.getByText('Press start when ready').waitFor({ timeout: 10000 });
    // The fake camera has played for over a second: a lobby that leaked would have sent many audio blocks and a
    // video frame by now.
    await page.waitForFunction(() => {
      const video = document.querySelector('[role="dialog"] video') as HTMLVideoElement | null;
      return !!video && video.videoWidth > 0 && video.currentTime > 1.2;
    }, undefined, { timeout: 30000 });
    const lobby = await liveLog(ctx.baseUrl);
    assertEqual(lobby.sockets.filter((s) => s.room_id === roomId).map((s) => s.mode), ['video'], 'one socket in video mode');
    for (const type of ['audio_chunk', 'video_frame', 'end_of_turn']) assertEqual(inRoom(lobby, roomId, type).length, 0, `${type} sent in the lobby`);
    if (process.env.LIVE_SHOTS) await page.screenshot({ path: `${process.env.LIVE_SHOTS}/live-lobby-wide.png` });

    await page.getByRole('button', { name: 'Start', exact: true }).click();
    await waitFor(() => liveLog(ctx.baseUrl), (log) => inRoom(log, roomId, 'audio_chunk').length >= 5, 20000, 'audio after Start');
    await waitFor(() => liveLog(ctx.baseUrl), (log) => inRoom(log, roomId, 'video_frame').length >= 1, 20000, 'a video frame after Start');
    await page.locator('[role="dialog"][data-live-playback="playing"]').waitFor({ timeout: 20000 });
    await page.getByRole('button', { name: 'End call' }).waitFor({ timeout: 5000 });
    if (process.env.LIVE_SHOTS) await page.screenshot({ path: `${process.env.LIVE_SHOTS}/live-call-wide.png` });

    await page.getByRole('button', { name: 'Minimise' }).click();
    await page.waitForFunction(() => {
      const box = document.querySelector('[role="dialog"][aria-label="Live call"]')?.getBoundingClientRect();
      return !!box && box.width === 320 && box.height === 240 && box.right === 1400 - 16 && box.bottom === 900 - 16;
    }, undefined, { timeout: 10000 });
    await page.getByRole('button', { name: 'Restore' }).click();
    await page.getByRole('button', { name: 'End call' }).click();
    await call.waitFor({ state: 'detached', timeout: 10000 });
    await waitFor(() => liveLog(ctx.baseUrl), (log) => inRoom(log, roomId, 'end').length === 1, 10000, 'the hang-up');
    const token = await accessToken(ctx.baseUrl, email);
    const meta = await waitFor(
      async () => ((await (await fetch(`${ctx.baseUrl}/api/v1/channels/${roomId}/meta`, { headers: { Authorization: `Bearer ${token}` } })).json()) as { meta: { name: string; type: string } }).meta,
      (m) => m.name.startsWith('Live Call '),
      10000,
      'the call renamed',
    );
    assert(/^Live Call [A-Z][a-z]{2} \d{1,2}, \d{1,2}:\d{2}\s?[AP]M$/.test(meta.name), `the call's name: ${meta.name}`);
    assertEqual(meta.type, 'LIVE', 'the used room is a call');
  });
});

test('on a phone the call fills the screen, and a dropped live socket reconnects', async (ctx) => {
  await withFakeMedia(ctx, { width: 390, height: 844 }, async (page) => {
    const roomId = await startNewCall(page, ctx.baseUrl);
    const box = await page.locator('[role="dialog"][aria-label="Live call"]').boundingBox();
    assertEqual([box?.x, box?.y, box?.width, box?.height], [0, 0, 390, 844], 'the call fills a phone');
    if (process.env.LIVE_SHOTS) await page.screenshot({ path: `${process.env.LIVE_SHOTS}/live-lobby-phone.png` });
    const before = (await liveLog(ctx.baseUrl)).connections_total;
    await fetch(`${ctx.baseUrl}/__local/live/drop`, { method: 'POST' });
    await waitFor(() => liveLog(ctx.baseUrl), (log) => log.connections_total === before + 1 && log.sockets.some((s) => s.room_id === roomId), 20000, 'the reconnect');
    await page.locator('[role="dialog"][data-live-status="connected"]').waitFor({ timeout: 20000 });
  });
});
