import { assert, test } from './harness';
import { control, gateway, notifications, openRealtimePage, waitFor } from './realtime-page';

// The gateway and the notification stream in a signed-in page against the local service.

test('a signed-in page holds exactly one gateway socket and one notification stream', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.locator('#stream-status', { hasText: /^connected$/ }).waitFor({ timeout: 10000 });
  await page.waitForTimeout(1500);
  const ws = await gateway(baseUrl);
  const sse = await notifications(baseUrl);
  assert(ws.sockets.length === 1 && ws.connections_total === 1, `one gateway socket, saw ${JSON.stringify(ws)}`);
  assert(sse.streams === 1 && sse.connections_total === 1, `one stream, saw ${JSON.stringify(sse)}`);
});

test('a dropped gateway socket is replaced with a new ticket within about 2 seconds', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.evaluate(() => window.__realtime.subscribe('channel:general::chat'));
  const before = await gateway(baseUrl);
  const started = Date.now();
  await control(baseUrl, '/__local/realtime/drop');
  const after = await waitFor(() => gateway(baseUrl), (s) => s.sockets.length === 1 && s.connections_total === before.connections_total + 1, 2500, 'gateway reconnect');
  assert(after.tickets_issued === before.tickets_issued + 1, `one new ticket, saw ${before.tickets_issued} then ${after.tickets_issued}`);
  // The stream is subscribed again on the new socket.
  await waitFor(() => gateway(baseUrl), (s) => s.sockets[0]?.subscriptions.includes('channel:general::chat'), 1000, 'resubscribe');
  console.log(`      gateway back after ${Date.now() - started} ms`);
});

test('a dropped notification stream is reopened with a new ticket within about 2 seconds', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.locator('#stream-status', { hasText: /^connected$/ }).waitFor({ timeout: 10000 });
  const before = await notifications(baseUrl);
  const started = Date.now();
  await control(baseUrl, '/__local/notifications/drop');
  const after = await waitFor(() => notifications(baseUrl), (s) => s.streams === 1 && s.connections_total === before.connections_total + 1, 2500, 'stream reconnect');
  assert(after.tickets_issued === before.tickets_issued + 1, `one new ticket, saw ${before.tickets_issued} then ${after.tickets_issued}`);
  console.log(`      stream back after ${Date.now() - started} ms`);
});

test('a service that stops answering pings makes the wide-screen pop-up show "Slow connection."', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await control(baseUrl, '/__local/realtime/pings', { answer: false });
  // A request that hangs past the slow-request limit makes connectivity probe the socket; its ping goes unanswered.
  await page.route('**/api/v1/client-version', async (route) => {
    await new Promise((r) => setTimeout(r, 14000));
    await route.continue().catch(() => {});
  });
  page.evaluate(() => window.__realtime.fetchSlow().catch(() => undefined)).catch(() => undefined);
  await page.getByText('Slow connection.').waitFor({ timeout: 20000 });
  await page.getByText('Showing saved content. You can make changes when the connection improves.').waitFor({ timeout: 1000 });
});

test('"draining" swaps to a second socket within about half a second, subscribed again, while the first stays open', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl);
  await page.evaluate(() => window.__realtime.subscribe('channel:general::chat'));
  await waitFor(() => gateway(baseUrl), (s) => s.sockets[0]?.subscriptions.length === 1, 2000, 'first subscription');
  const started = Date.now();
  await control(baseUrl, '/__local/realtime/draining', { grace_ms: 2000 });
  const swapped = await waitFor(
    () => gateway(baseUrl),
    (s) => s.sockets.length === 2 && s.sockets[1].subscriptions.includes('channel:general::chat'),
    1500,
    'replacement socket',
  );
  assert(swapped.tickets_issued === 2, `one ticket for the replacement, saw ${swapped.tickets_issued}`);
  assert((await page.locator('#gateway-status').textContent()) === 'connected', 'the page stays connected through the swap');
  console.log(`      replacement subscribed after ${Date.now() - started} ms`);
});
