import { messagesOf, newRoom, openChatRoom, storedMessages } from './chat-room-page';
import { assert, test } from './harness';
import { dropSocketsAtRandom, gateway, waitFor } from './realtime-page';

// 200 messages sent through the chat controller, one every 100 ms, while the service drops the gateway socket 20
// times at random moments: each is stored exactly once or shown to its sender as failed (its error note), never
// lost without a word and never stored twice. The page uses a short back-off base so the reconnects fit.

const MESSAGES = 200;
const DROPS = 20;
const SEND_EVERY_MS = 100;
const DROP_WITHIN_MS = 1500;

test('200 messages across 20 dropped sockets: each stored once or shown as failed, none stored twice', async ({ baseUrl, context }) => {
  const roomId = await newRoom(baseUrl, 'reliability');
  const alex = await openChatRoom(context, baseUrl, 'alex@northwind.studio', roomId, 'reconnectDelay=100&maxReconnectDelay=300');

  const sending = alex.page.evaluate(
    async ({ count, every }) => {
      const ids: string[] = [];
      for (let seq = 0; seq < count; seq += 1) {
        ids.push(window.__chatRoom.send(`Reliability ${seq}`));
        await new Promise((r) => setTimeout(r, every));
      }
      return ids;
    },
    { count: MESSAGES, every: SEND_EVERY_MS },
  );

  const dropping = dropSocketsAtRandom(baseUrl, DROPS, DROP_WITHIN_MS);

  const [ids, drops] = await Promise.all([sending, dropping]);
  await alex.page.waitForFunction(() => window.__chatRoom.status === 'connected', undefined, { timeout: 10000 });

  const outcome = async () => {
    const stored = (await storedMessages(baseUrl, roomId)).filter((m) => m.role !== 'assistant');
    const failed = new Set((await messagesOf(alex.page)).filter((m) => m.category === 'error').map((m) => m.id.replace(/_error$/, '')));
    const times = new Map<string, number>();
    for (const m of stored) if (m.original_message_id) times.set(m.original_message_id, (times.get(m.original_message_id) ?? 0) + 1);
    return { times, failed, unaccounted: ids.filter((id) => !times.has(id) && !failed.has(id)) };
  };
  // The last sends and the history read after the last reconnect settle within a few seconds.
  const settled = await waitFor(outcome, (o) => o.unaccounted.length === 0, 10000, 'every message stored or shown as failed').catch(async () => outcome());

  const twice = ids.filter((id) => (settled.times.get(id) ?? 0) > 1);
  const lost = settled.unaccounted.map((id) => ids.indexOf(id));
  const { drops: closes } = await gateway(baseUrl);
  const handed = new Map<unknown, number>();
  for (const c of alex.commands) if (c.name === 'send_message') handed.set(c.args.send_request_id, (handed.get(c.args.send_request_id) ?? 0) + 1);
  const again = [...handed.values()].filter((n) => n > 1).length;
  console.log(
    `      ${settled.times.size} stored, ${settled.failed.size} shown as failed, ${lost.length} lost; ` +
      `${again} sends handed again after a drop; ${closes.length} socket drops`,
  );
  assert(drops >= DROPS, `the service dropped ${DROPS} sockets, saw ${drops}`);
  assert(twice.length === 0, `messages stored twice: ${twice.map((id) => ids.indexOf(id)).join(', ')}`);
  assert(lost.length === 0, `messages neither stored nor shown as failed: ${lost.join(', ')}`);
});
