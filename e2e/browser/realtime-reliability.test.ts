import { assert, test } from './harness';
import { dropSocketsAtRandom, gateway, openRealtimePage, waitFor } from './realtime-page';

// 200 commands while the service drops the gateway socket 20 times at random moments: every command is delivered
// exactly once or reported dropped, and none is delivered twice. The page uses a short back-off base so the 20
// reconnects fit in the 35 s of sending; the jitter stays the client's own.
//
// A command counts as delivered only once a pong confirms it; one whose socket closes before that is reported
// dropped even when it did arrive (the browser may also discard what the page sends while the service is closing
// the socket, with nothing to tell). So a report must come from a real drop: the command was handed to a socket
// shortly before the service dropped it, while commands confirmed earlier on a longer-lived socket are not reported.

const COMMANDS = 200;
const DROPS = 20;
const SEND_EVERY_MS = 175;
const DROP_WITHIN_MS = 1500;
// Commands wait at most two confirmation delays (250 ms each) and a round trip for their pong.
const UNCONFIRMED_BEFORE_DROP_MS = 1000;
const SEEN_CLOSE_AFTER_DROP_MS = 250;

test('200 commands across 20 dropped sockets: each delivered exactly once or reported dropped, none twice', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await openRealtimePage(page, baseUrl, '?reconnectDelay=100&maxReconnectDelay=300');

  const started = Date.now();
  const sending = page.evaluate(
    async ({ count, every }) => {
      for (let seq = 0; seq < count; seq += 1) {
        window.__realtime.send('reliability_probe', 'channel:general::chat', { seq });
        await new Promise((r) => setTimeout(r, every));
      }
    },
    { count: COMMANDS, every: SEND_EVERY_MS },
  );

  // Each socket is dropped at a random moment of its life, from the instant the service has it (while the page
  // drains its queue into it) to 1.5 s later (commands going out one by one, most of them confirmed by then).
  const dropping = dropSocketsAtRandom(baseUrl, DROPS, DROP_WITHIN_MS);

  const [, drops] = await Promise.all([sending, dropping]);
  const everySeq = Array.from({ length: COMMANDS }, (_, seq) => seq);
  await waitFor(
    () => page.evaluate(() => ({ sent: window.__realtime.sent as number[], dropped: window.__realtime.dropped as number[] })),
    (o) => everySeq.every((seq) => o.sent.includes(seq) || o.dropped.includes(seq)),
    20000,
    'every command sent or dropped',
  );
  // Long enough for the last commands to arrive and be confirmed by their ping.
  await page.waitForTimeout(1000);
  const outcome = await page.evaluate(() => ({
    sentAt: window.__realtime.sentAt,
    dropped: window.__realtime.dropped as number[],
    results: window.__realtime.results,
  }));
  const { commands, drops: closes } = await gateway(baseUrl);

  const delivered = new Map<number, number>();
  for (const command of commands) {
    if (command.name !== 'reliability_probe') continue;
    const seq = command.args.seq as number;
    delivered.set(seq, (delivered.get(seq) ?? 0) + 1);
  }
  const reportedDropped = new Map<number, number>();
  for (const seq of outcome.dropped) reportedDropped.set(seq, (reportedDropped.get(seq) ?? 0) + 1);

  const twice = everySeq.filter((seq) => (delivered.get(seq) ?? 0) > 1);
  const unaccounted = everySeq.filter((seq) => !delivered.has(seq) && !reportedDropped.has(seq));
  const reportedTwice = everySeq.filter((seq) => (reportedDropped.get(seq) ?? 0) > 1);
  const nearDrop = (seq: number) => {
    const at = outcome.sentAt[String(seq)];
    return at !== undefined && closes.some((c) => at >= c.at - UNCONFIRMED_BEFORE_DROP_MS && at <= c.at + SEEN_CLOSE_AFTER_DROP_MS);
  };
  const reportedWithoutDrop = [...reportedDropped.keys()].filter((seq) => !nearDrop(seq));

  assert(drops === DROPS, `the service dropped ${DROPS} sockets, saw ${drops}`);
  assert(twice.length === 0, `commands delivered twice: ${twice.join(', ')}`);
  assert(unaccounted.length === 0, `commands neither delivered nor reported dropped: ${unaccounted.join(', ')}`);
  assert(reportedTwice.length === 0, `commands reported dropped twice: ${reportedTwice.join(', ')}`);
  assert(
    reportedWithoutDrop.length === 0,
    `commands reported dropped though no socket they rode was dropped soon after: ${reportedWithoutDrop.join(', ')}`,
  );
  const lost = [...reportedDropped.keys()].filter((seq) => !delivered.has(seq));
  const duringSending = closes.filter((c) => c.at <= started + COMMANDS * SEND_EVERY_MS).length;
  console.log(
    `      ${delivered.size} delivered, ${reportedDropped.size} reported dropped (${lost.length} of them never arrived` +
      `${lost.length ? `: ${lost.join(', ')}` : ''}); ${drops} socket drops, ${duringSending} while sending; ` +
      `outcomes ${JSON.stringify(outcome.results)}`,
  );
});
