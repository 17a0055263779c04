import type { Page } from 'playwright-core';

import { mentionAgent, messagesOf, newRoom, openChatRoom, postJson, storedMessages, storedText, type ChatRoomPage } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { waitFor } from './realtime-page';

// One room through the chat controller in two signed-in tabs: messages reach the other person at once, the
// sender sees one copy whatever order the stored message and its acceptance come in, a streamed answer shows in
// its slot at most once per 50 ms, and Stop ends it.

const ALEX = 'alex@northwind.studio';
const PRIYA = 'priya@northwind.studio';
const SLOT_SUFFIX = '_response_slot';
// A 40-chunk answer 10 ms apart lasts 400 ms: one slot update per 50 ms, the first at once and one for the end.
// Renders of the slot's empty status forms before the first chunk are not chunk updates. When the service's timers
// run late on a loaded machine the chunks span longer, and the bound is taken over the span they arrived in.
const maxSlotUpdates = (spanMs: number) => Math.ceil(Math.max(400, spanMs) / 50) + 2;

/** Until the service has `count` sockets subscribed to the room's stream. */
async function subscribed(baseUrl: string, roomId: string, count: number): Promise<void> {
  const key = `channel:${roomId}::chat`;
  await waitFor(
    async () => ((await (await fetch(`${baseUrl}/__local/realtime`)).json()) as { sockets: { subscriptions: string[] }[] }).sockets,
    (sockets) => sockets.filter((s) => s.subscriptions.includes(key)).length >= count,
    10000,
    `${count} subscribers of ${key}`,
  );
}

const slotsOf = async (page: Page) => (await messagesOf(page)).filter((m) => m.id.endsWith(SLOT_SUFFIX));

async function storedAnswer(baseUrl: string, roomId: string, text: string) {
  const messages = await waitFor(
    () => storedMessages(baseUrl, roomId),
    (all) => {
      const question = all.find((m) => storedText(m) === text);
      return !!question && all.some((m) => m.role === 'assistant' && m.triggering_message_id === question.id);
    },
    10000,
    'the stored answer',
  );
  const question = messages.find((m) => storedText(m) === text)!;
  return { question, answer: messages.find((m) => m.role === 'assistant' && m.triggering_message_id === question.id)! };
}

test('two people in one room: a message reaches the other tab within 1 s and the sender sees one copy in either order', async ({ baseUrl, browser, context }) => {
  const roomId = await newRoom(baseUrl, 'two-tabs');
  const other = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  try {
    const alex = await openChatRoom(context, baseUrl, ALEX, roomId);
    const priya = await openChatRoom(other, baseUrl, PRIYA, roomId);
    await subscribed(baseUrl, roomId, 2);

    for (const acceptedFirst of [true, false]) {
      assertEqual((await postJson(baseUrl, '/__local/chat/gateway', { message_accepted_first: acceptedFirst })).status < 300, true, 'the order switch');
      const text = `Lunch at one? (${acceptedFirst ? 'accepted first' : 'stored first'})`;
      await alex.page.evaluate((t) => window.__chatRoom.watch(t), text);
      const originalId = await alex.page.evaluate((t) => window.__chatRoom.send(t), text);

      await priya.page.waitForFunction((t) => window.__chatRoom.messages.some((m) => m.text === t), text, { timeout: 1000 });

      const [stored] = (await storedMessages(baseUrl, roomId)).filter((m) => storedText(m) === text);
      assert(stored, `the service stored "${text}"`);
      assertEqual(stored.original_message_id, originalId, 'the stored message keeps the composer’s id');
      const send = alex.commands.find((c) => c.name === 'send_message' && c.args.original_message_id === originalId);
      assertEqual(send?.args.send_request_id, originalId, 'the send request id is the original message id');
      // Settled: the stored message itself is in the sender's list.
      await alex.page.waitForFunction((id) => window.__chatRoom.messages.some((m) => m.id === id), stored.id, { timeout: 5000 });
      const copies = (await messagesOf(alex.page)).filter((m) => m.text === text);
      assertEqual(copies.map((m) => m.id), [stored.id], `the sender's copies (${acceptedFirst ? 'accepted first' : 'stored first'})`);
      assertEqual(await alex.page.evaluate((t) => window.__chatRoom.copies[t], text), 1, 'never two copies at once on the sender’s side');
      assertEqual((await messagesOf(priya.page)).filter((m) => m.text === text).length, 1, 'one copy on the other side');
    }
  } finally {
    await other.close().catch(() => {});
  }
});

async function askAgent(room: ChatRoomPage, baseUrl: string, roomId: string, question: string, chunks: number) {
  assert((await postJson(baseUrl, '/__local/chat/agent', { chunks, interval_ms: 10 })).ok, 'the agent’s pace');
  const text = mentionAgent(question);
  await room.page.evaluate((t) => window.__chatRoom.send(t), text);
  return text;
}

test('a 40-chunk answer 10 ms apart updates its slot at most 10 times, then the stored answer replaces it', async ({ baseUrl, context }) => {
  const roomId = await newRoom(baseUrl, 'agent-stream');
  const alex = await openChatRoom(context, baseUrl, ALEX, roomId);
  await subscribed(baseUrl, roomId, 1);
  const text = await askAgent(alex, baseUrl, roomId, 'What is on the launch plan?', 40);

  const { question, answer } = await storedAnswer(baseUrl, roomId, text);
  const slotId = `${question.id}${SLOT_SUFFIX}`;
  await alex.page.waitForFunction(
    ({ id, slot }) => window.__chatRoom.messages.some((m) => m.id === id) && !window.__chatRoom.messages.some((m) => m.id === slot),
    { id: answer.id, slot: slotId },
    { timeout: 5000 },
  );
  const { updates, renders, spanMs } = await alex.page.evaluate(
    ({ slot, trigger }) => {
      const chunks = window.__chatRoom.chunks[trigger];
      return { updates: window.__chatRoom.slotUpdates[slot] ?? 0, renders: window.__chatRoom.slotRenders[slot] ?? 0, spanMs: chunks ? chunks.last - chunks.first : 0 };
    },
    { slot: slotId, trigger: question.id },
  );
  assert(updates >= 2, `the answer streamed into its slot (${updates} updates)`);
  const bound = maxSlotUpdates(spanMs);
  assert(updates <= bound, `slot updates: at most ${bound} for chunks over ${Math.round(spanMs)} ms, got ${updates}`);
  // Before the first chunk the slot shows the "pending" and then the "thinking" status, once each.
  assertEqual(renders - updates, 2, 'the slot’s status renders');
  const shown = (await messagesOf(alex.page)).filter((m) => m.role === 'assistant');
  assertEqual(shown.map((m) => m.id), [answer.id], 'one answer in the list, the stored one');
  assertEqual(shown[0].text, storedText(answer), 'the stored text is shown');
});

test('Stop sends cancel_message for the answer in progress and its slot goes', async ({ baseUrl, context }) => {
  const roomId = await newRoom(baseUrl, 'agent-stop');
  const alex = await openChatRoom(context, baseUrl, ALEX, roomId);
  await subscribed(baseUrl, roomId, 1);
  const text = await askAgent(alex, baseUrl, roomId, 'Write me a long summary.', 2000);

  await alex.page.waitForFunction(() => window.__chatRoom.messages.some((m) => m.id.endsWith('_response_slot') && m.text.length > 0), undefined, { timeout: 10000 });
  const [slot] = await slotsOf(alex.page);
  const trigger = slot.id.slice(0, -SLOT_SUFFIX.length);
  await alex.page.evaluate((t) => window.__chatRoom.stop(t), trigger);

  await alex.page.waitForFunction(() => !window.__chatRoom.messages.some((m) => m.id.endsWith('_response_slot')), undefined, { timeout: 5000 });
  const cancels = alex.commands.filter((c) => c.name === 'cancel_message');
  assertEqual(cancels.map((c) => c.args), [{ triggering_message_id: trigger }], 'one cancel_message for the trigger');
  const stored = await storedMessages(baseUrl, roomId);
  const question = stored.find((m) => storedText(m) === text);
  assertEqual(question?.id, trigger, 'the slot belonged to the question');
  assertEqual(stored.filter((m) => m.role === 'assistant').length, 0, 'no answer was stored');
  assertEqual((await messagesOf(alex.page)).filter((m) => m.role === 'assistant').length, 0, 'no answer is shown');
});

test('the agent asks a question: the answer is confirmed while it waits, refused otherwise, and the answer goes on', async ({ baseUrl, context }) => {
  const roomId = await newRoom(baseUrl, 'a-question');
  assert((await postJson(baseUrl, '/__local/chat/agent', { chunks: 3, interval_ms: 5, thinking_ms: 0 })).ok, 'the agent pace');
  const alex = await openChatRoom(context, baseUrl, ALEX, roomId);
  const text = mentionAgent('ask me a question before the plan');
  await alex.page.evaluate((t) => window.__chatRoom.send(t), text);

  const asking = await waitFor(
    () => slotsOf(alex.page),
    (slots) => slots.some((s) => s.question?.questionId),
    10000,
    'the question in the answer slot',
  );
  const slot = asking.find((s) => s.question?.questionId)!;
  const trigger = slot.triggeringMessageId!;
  const questionId = slot.question!.questionId!;
  assert(Array.isArray(slot.question!.options) && (slot.question!.options as unknown[]).length > 1, `options offered: ${JSON.stringify(slot.question)}`);

  const answer = (q: string | null, a: string) => alex.page.evaluate(([t, qq, aa]) => window.__chatRoom.answer(t!, qq, aa!), [trigger, q, a] as const);
  assertEqual(await answer(null, 'A short checklist'), 'Reload the task to answer its current question.', 'no question id');
  assertEqual(await answer(questionId, '  '), 'Reload the task to answer its current question.', 'a blank answer');
  assertEqual(await answer('q-another', 'A short checklist'), 'No question is waiting for this answer.', 'another question');
  assertEqual(await answer(questionId, 'A short checklist'), 'accepted', 'the waiting question');
  assertEqual(await answer(questionId, 'A table to compare'), 'No question is waiting for this answer.', 'a second answer');

  const { answer: stored } = await storedAnswer(baseUrl, roomId, text);
  assert(storedText(stored).includes('**A short checklist**'), `the stored answer takes the choice up: ${storedText(stored)}`);
  await waitFor(
    () => messagesOf(alex.page),
    (messages) => !messages.some((m) => m.id.endsWith(SLOT_SUFFIX)) && messages.some((m) => m.id === stored.id && m.question?.questionId === questionId),
    10000,
    'the stored answer, question included, in place of the slot',
  );
  const sent = alex.commands.filter((c) => c.name === 'answer_question');
  assertEqual(sent.length, 3, `only the answers with a question id and text were sent: ${JSON.stringify(sent)}`);
});
