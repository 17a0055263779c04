import { assert, test } from './harness';
import { control, gateway, openRealtimePage, waitFor } from './realtime-page';

// 200 commands while the service drops the gateway socket 20 times at random moments: every command arrives
// exactly once or is reported dropped, and none arrives twice. The page uses a short back-off base so the 20
// reconnects fit in the test's time; the jitter stays the client's own.
//
// One loss is outside the client's reach: Chromium answers the service's close frame at once, and a message the
// page hands to a socket it still sees open in that instant is discarded without a trace (bufferedAmount stays 0;
// the gateway protocol has no acknowledgement). Such a command was sent after the service began closing its
// socket; any other loss fails the test.

const COMMANDS = 200;
const DROPS = 20;
const SEND_EVERY_MS = 40;
const CLOSING_WINDOW_MS = 250;

test('200 commands across 20 dropped sockets: none twice; each delivered, reported dropped, or lost only in its socket\'s closing moment', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl, '?reconnectDelay=100&maxReconnectDelay=300');

  const sending = page.evaluate(
    async ({ count, every }) => {
      for (let seq = 0; seq < count; seq += 1) {
        window.__realtime.send('reliability_probe', 'channel:general::chat', { seq });
        await new Promise((r) => setTimeout(r, every));
      }
    },
    { count: COMMANDS, every: SEND_EVERY_MS },
  );

  let drops = 0;
  const dropping = (async () => {
    while (drops < DROPS) {
      await waitFor(() => gateway(baseUrl), (s) => s.sockets.length > 0, 10000, 'a socket to drop');
      await new Promise((r) => setTimeout(r, Math.random() * 400));
      const { dropped } = (await (await control(baseUrl, '/__local/realtime/drop')).json()) as { dropped: number };
      drops += dropped;
    }
  })();

  await Promise.all([sending, dropping]);
  const outcome = await waitFor(
    () =>
      page.evaluate(() => ({
        sent: window.__realtime.sent as number[],
        sentAt: window.__realtime.sentAt,
        dropped: window.__realtime.dropped as number[],
      })),
    (o) => o.sent.length + o.dropped.length >= COMMANDS,
    20000,
    'every command sent or dropped',
  );
  // Let the last commands reach the service.
  await page.waitForTimeout(300);
  const { commands, drops: closes } = await gateway(baseUrl);

  const delivered = new Map<number, number>();
  for (const command of commands) {
    if (command.name !== 'reliability_probe') continue;
    const seq = command.args.seq as number;
    delivered.set(seq, (delivered.get(seq) ?? 0) + 1);
  }
  const twice = [...delivered].filter(([, n]) => n > 1).map(([seq]) => seq);
  const dropped = new Set(outcome.dropped);
  const missing = Array.from({ length: COMMANDS }, (_, seq) => seq).filter((seq) => !delivered.has(seq) && !dropped.has(seq));
  // Sent within the closing moment of a socket the service was dropping (same machine clock, 5 ms of slack).
  const inClosingRace = (seq: number) => {
    const at = outcome.sentAt[String(seq)];
    return at !== undefined && closes.some((c) => at >= c.at - 5 && at - c.at < CLOSING_WINDOW_MS);
  };
  const racing = missing.filter(inClosingRace);
  const lost = missing.filter((seq) => !inClosingRace(seq));
  const droppedButDelivered = [...dropped].filter((seq) => delivered.has(seq));
  assert(drops >= DROPS, `the service dropped ${drops} sockets`);
  assert(twice.length === 0, `commands delivered twice: ${twice.join(', ')}`);
  assert(lost.length === 0, `commands neither delivered nor reported dropped: ${lost.join(', ')}`);
  assert(droppedButDelivered.length === 0, `commands reported dropped yet delivered: ${droppedButDelivered.join(', ')}`);
  assert(racing.length <= drops, `at most one command per dropped socket lost in its closing moment, saw ${racing.length}`);
  console.log(
    `      ${delivered.size} delivered, ${dropped.size} dropped, ${drops} socket drops; ` +
      `${racing.length} sent while the service was closing the socket and discarded by the browser${racing.length ? ` (${racing.join(', ')})` : ''}`,
  );
});
