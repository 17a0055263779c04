import { startLocalService, type LocalService } from '../server';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';

import { AGENT_ANSWERS, growingPrefixes } from './agentAnswers';
import { chatStreamKey } from './gateway';
import { CORVESSA_ID } from './model';
import { SEEDED_PEOPLE, seededRoomId } from './seed';

let service: LocalService;
let alex: GatewayClient;
const [ALEX] = SEEDED_PEOPLE;
const DM = seededRoomId('dm-alex-agent');
const DM_KEY = chatStreamKey(DM);
const GENERAL_KEY = chatStreamKey(seededRoomId('general'));
const MENTION = `{@}[Corvessa](${CORVESSA_ID})`;
const STREAM_EVENTS = new Set(['status_update', 'ai_chunk_broadcast', 'ai_complete', 'ai_cancelled']);

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  alex = await openGateway(service.url, await signInForAccessToken(service.url, ALEX.email));
  for (const key of [DM_KEY, GENERAL_KEY]) alex.send('subscribe', { stream_key: key });
  alex.send('ping');
  await alex.until((c) => c.received.some((m) => m.type === 'pong'), 'subscribed');
});
afterEach(() => alex.close());

const agentSettings = (body: Record<string, number>) =>
  fetch(`${service.url}/__local/chat/agent`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

let sends = 0;
function send(key: string, message: string): string {
  sends += 1;
  const id = `local-${sends}`;
  alex.command(key, 'send_message', { message, original_message_id: id, send_request_id: id, thread_root_id: null });
  return id;
}

// The stored user message of a send, once it is back.
const storedOf = (key: string, originalId: string) =>
  alex.until((c) => c.events(key).find((e) => e.event === 'new_message' && e.original_message_id === originalId), `stored ${originalId}`);

const ofTrigger = (key: string, triggerId: string) =>
  alex.events(key).filter((e) => e.triggering_message_id === triggerId && (STREAM_EVENTS.has(e.event) || (e.event === 'new_message' && e.role === 'assistant')));

const steps = (events: Record<string, any>[]) =>
  events.map((e) => (e.event === 'status_update' ? `status:${e.status}` : e.event === 'new_message' ? 'stored' : e.event));

async function answered(key: string, triggerId: string, generation = 1) {
  await alex.until(
    (c) => c.events(key).some((e) => e.event === 'new_message' && e.role === 'assistant' && e.triggering_message_id === triggerId && e.agent_session?.generation === generation),
    `the answer to ${triggerId}`,
  );
  return ofTrigger(key, triggerId);
}

describe('the scripted agent', () => {
  test('in the direct message with it: pending, thinking, chunks of a growing answer, complete, then the stored answer', async () => {
    await agentSettings({ chunks: 6, interval_ms: 1, thinking_ms: 0 });
    const question = await storedOf(DM_KEY, send(DM_KEY, 'How should the reconnect back-off work?'));
    const events = await answered(DM_KEY, question.id);
    expect(steps(events)).toEqual(['status:pending', 'status:thinking', ...Array(6).fill('ai_chunk_broadcast'), 'ai_complete', 'stored']);

    const texts = events.filter((e) => e.event === 'ai_chunk_broadcast').map((e) => e.messages_until_now[0].content as string);
    texts.forEach((text, i) => i > 0 && expect(text.startsWith(texts[i - 1]) && text.length > texts[i - 1].length).toBe(true));
    const complete = events.find((e) => e.event === 'ai_complete')!;
    const answer = events.at(-1)!;
    expect(texts.at(-1)).toBe(complete.full_response);
    expect(answer).toMatchObject({
      role: 'assistant',
      user_id: CORVESSA_ID,
      channel_id: DM,
      triggering_message_id: question.id,
      thread_root_id: question.id,
      is_broadcast: false,
      content: [{ type: 'text', text: complete.full_response, msg_type: 'answer', is_complete: true }],
      agent_session: { version: 1, generation: 1, state: 'completed', session_id: expect.any(String), workspace_id: expect.any(String), output_cursor: 0 },
    });
    // Every streamed event names its trigger, its scope and the same session.
    for (const e of events.slice(0, -1)) {
      expect(e).toMatchObject({ channel_id: DM, thread_root_id: question.id, agent_session: { session_id: answer.agent_session.session_id, generation: 1 } });
    }
    expect(events[0].original_message_id).toBe(question.original_message_id);
    expect(AGENT_ANSWERS).toContain(complete.full_response);
  });

  test('in a channel it answers a message that mentions it in the stored form, not one that only names it', async () => {
    await agentSettings({ chunks: 2, interval_ms: 0, thinking_ms: 0 });
    const named = await storedOf(GENERAL_KEY, send(GENERAL_KEY, '@Corvessa are you there?'));
    const mentioned = await storedOf(GENERAL_KEY, send(GENERAL_KEY, `${MENTION} what should the launch week look like?`));
    const events = await answered(GENERAL_KEY, mentioned.id);
    expect(steps(events)).toEqual(['status:pending', 'status:thinking', 'ai_chunk_broadcast', 'ai_chunk_broadcast', 'ai_complete', 'stored']);
    // The answer lives in the question's thread, whose counters are announced.
    expect(events.at(-1)).toMatchObject({ thread_root_id: mentioned.id, triggering_message_id: mentioned.id });
    await alex.until((c) => c.events(GENERAL_KEY).find((e) => e.event === 'reply_metadata_update' && e.thread_root_id === mentioned.id), 'counters');
    expect(ofTrigger(GENERAL_KEY, named.id)).toEqual([]);
  });

  test('cancel stops the answer with ai_cancelled and stores nothing; a rerun then answers in a newer generation', async () => {
    await agentSettings({ chunks: 400, interval_ms: 5, thinking_ms: 0 });
    const question = await storedOf(DM_KEY, send(DM_KEY, 'Draft the launch checklist'));
    await alex.until((c) => c.events(DM_KEY).some((e) => e.event === 'ai_chunk_broadcast' && e.triggering_message_id === question.id), 'a first chunk');
    alex.command(DM_KEY, 'cancel_message', { triggering_message_id: question.id });
    const cancelled = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'ai_cancelled'), 'ai_cancelled');
    expect(cancelled).toMatchObject({ triggering_message_id: question.id, thread_root_id: question.id, agent_session: { generation: 1, state: 'stopped' } });

    await agentSettings({ chunks: 3, interval_ms: 0 });
    alex.command(DM_KEY, 'regenerate_message', { triggering_message_id: question.id, timezone: 'Europe/Berlin' });
    const events = await answered(DM_KEY, question.id, 2);
    const afterCancel = events.slice(events.indexOf(cancelled) + 1);
    expect(afterCancel.every((e) => e.agent_session.generation === 2)).toBe(true);
    expect(steps(afterCancel)).toEqual(['status:pending', 'status:thinking', 'ai_chunk_broadcast', 'ai_chunk_broadcast', 'ai_chunk_broadcast', 'ai_complete', 'stored']);
    const messages = (await (await fetch(`${service.url}/__local/chat/rooms/${DM}/messages`)).json()).messages as { triggering_message_id: string; role: string }[];
    expect(messages.filter((m) => m.role === 'assistant' && m.triggering_message_id === question.id)).toHaveLength(1);
  });

  test('a rerun of a finished answer replaces it in place with the next answer, in a newer generation of the same session', async () => {
    await agentSettings({ chunks: 2, interval_ms: 0, thinking_ms: 0 });
    const question = await storedOf(DM_KEY, send(DM_KEY, 'Which onboarding numbers matter?'));
    const first = (await answered(DM_KEY, question.id)).at(-1)!;
    alex.command(DM_KEY, 'regenerate_message', { triggering_message_id: question.id, timezone: 'UTC' });
    const second = (await answered(DM_KEY, question.id, 2)).at(-1)!;
    expect(second.id).toBe(first.id);
    expect(second.agent_session).toMatchObject({ session_id: first.agent_session.session_id, generation: 2 });
    expect(second.content[0].text).not.toBe(first.content[0].text);
    const messages = (await (await fetch(`${service.url}/__local/chat/rooms/${DM}/messages`)).json()).messages as { id: string; content: { text: string }[] }[];
    expect(messages.find((m) => m.id === first.id)!.content[0].text).toBe(second.content[0].text);
  });

  test('asked to ask a question, it streams one and waits; answer_question is accepted once while it waits and refused otherwise', async () => {
    await agentSettings({ chunks: 2, interval_ms: 0, thinking_ms: 0 });
    const answerOf = (args: Record<string, unknown>) => {
      alex.command(DM_KEY, 'answer_question', { triggering_message_id: question.id, ...args });
      return alex.until(
        (c) =>
          c.events(DM_KEY).find((e) => e.event === 'agent_session_command' && e.request_id === args.request_id) ??
          c.errors().find((e) => e.details?.request_id === args.request_id),
        `the outcome of ${String(args.request_id)}`,
      );
    };
    const question = await storedOf(DM_KEY, send(DM_KEY, 'Before the plan, ask me a question please'));
    const asked = await alex.until(
      (c) => c.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.messages_until_now?.some((i: { msg_type: string }) => i.msg_type === 'ask_user')),
      'the question',
    );
    const ask = asked.messages_until_now.at(-1);
    expect(ask).toMatchObject({ msg_type: 'ask_user', content: expect.stringMatching(/\?$/), question_id: expect.stringMatching(/^q-/), is_complete: true });
    expect(ask.options.length).toBeGreaterThan(1);
    // The run waits: no completion until it is answered.
    expect(steps(ofTrigger(DM_KEY, question.id)).includes('ai_complete')).toBe(false);

    const refusals: [string, Record<string, unknown>, string, string][] = [
      ['another question', { question_id: 'q-other', request_id: 'r-1', answer: 'A table' }, 'not_found', 'No question is waiting for this answer.'],
      ['a blank answer', { question_id: ask.question_id, request_id: 'r-2', answer: '   ' }, 'invalid_command', 'An answer needs triggering_message_id, question_id, request_id and a non-empty answer'],
      ['no request id', { question_id: ask.question_id, answer: 'A table', request_id: undefined }, 'invalid_command', 'An answer needs triggering_message_id, question_id, request_id and a non-empty answer'],
      ['an empty form', { question_id: ask.question_id, request_id: 'r-3', answer: {} }, 'invalid_command', 'An answer needs triggering_message_id, question_id, request_id and a non-empty answer'],
    ];
    for (const [what, args, code, message] of refusals) {
      const id = `refusal-${what}`;
      alex.command(DM_KEY, 'answer_question', { triggering_message_id: question.id, ...args, ...(args.request_id === undefined ? { original_message_id: id } : {}) });
      const refused = await alex.until(
        (c) => c.errors().find((e) => (args.request_id ? e.details?.request_id === args.request_id : e.details?.original_message_id === id)),
        what,
      );
      expect([what, refused.code, refused.message, refused.details.outcome]).toEqual([what, code, message, 'rejected']);
    }

    const accepted = await answerOf({ question_id: ask.question_id, request_id: 'r-ok', answer: 'A table to compare' });
    expect(accepted).toMatchObject({ event: 'agent_session_command', command: 'answer', outcome: 'accepted', question_id: ask.question_id, triggering_message_id: question.id });
    const events = await answered(DM_KEY, question.id);
    const stored = events.at(-1)!;
    expect(stored.content.map((i: { msg_type: string }) => i.msg_type)).toEqual(['answer', 'ask_user', 'answer']);
    expect(stored.content[1]).toMatchObject({ question_id: ask.question_id, text: ask.content });
    expect(stored.content[2].text).toContain('**A table to compare**');
    expect(events.find((e) => e.event === 'ai_complete')!.full_response).toBe(stored.content[2].text);

    // A retry of the accepted answer is confirmed again without a second run; another answer now finds nothing waiting.
    const retried = await answerOf({ question_id: ask.question_id, request_id: 'r-ok', answer: 'A table to compare' });
    expect(retried).toMatchObject({ event: 'agent_session_command', outcome: 'accepted' });
    const late = await answerOf({ question_id: ask.question_id, request_id: 'r-late', answer: 'A short checklist' });
    expect(late).toMatchObject({ code: 'not_found', details: { outcome: 'rejected' } });
    expect(ofTrigger(DM_KEY, question.id).filter((e) => e.event === 'ai_complete')).toHaveLength(1);
  });

  test('the control route checks its settings', async () => {
    expect((await agentSettings({ chunks: 0 })).status).toBe(400);
    expect((await agentSettings({ interval_ms: -1 })).status).toBe(400);
    const ok = await (await agentSettings({ chunks: 40, interval_ms: 10 })).json();
    expect(ok.agent).toMatchObject({ chunks: 40, interval_ms: 10 });
  });
});

describe('the answers', () => {
  // Each exercises rendering: a fenced code block, a table, a list and a cited source.
  test.each(AGENT_ANSWERS.map((text, i) => [i, text]))('answer %i carries code, a table, a list and a citation', (_i, text) => {
    expect(text).toMatch(/```[a-z]+\n[\s\S]+?\n```/);
    expect(text).toMatch(/\n\|[^\n]+\|\n\|---/);
    expect(text).toMatch(/\n(1\.|-) \*\*/);
    const cited = /\]\((https:\/\/[^)]+)\)/.exec(text)![1];
    expect(new URL(cited).searchParams.get('__qm_citation')).toBe('1');
  });
});

describe('growing prefixes', () => {
  test.each([
    ['a text split in four between words', 'alpha beta gamma delta epsilon', 4],
    ['more chunks than characters gives one per character', 'abc', 10],
    ['emoji are never cut in half', '👋🏽 hello 🚀 there', 12],
  ])('%s', (_name, text, count) => {
    const prefixes = growingPrefixes(text, count);
    expect(prefixes.length).toBe(Math.min(count, Array.from(text).length));
    expect(prefixes.at(-1)).toBe(text);
    prefixes.forEach((p, i) => {
      expect(text.startsWith(p)).toBe(true);
      if (i > 0) expect(p.length).toBeGreaterThan(prefixes[i - 1].length);
      expect(p).not.toMatch(/[\uD800-\uDBFF]$/);
    });
  });
});
