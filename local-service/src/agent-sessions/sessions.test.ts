import { chatStreamKey } from '../chat/gateway';
import { CORVESSA_ID } from '../chat/model';
import { SEEDED_PEOPLE, seededRoomId } from '../chat/seed';
import { SEEDED_WORKSPACE } from '../routes/workspaces';
import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';

import { sessionStreamKey } from '.';

let service: LocalService;
let token: string;
let http: ChatClient;
let alex: GatewayClient;
const [ALEX] = SEEDED_PEOPLE;
const WS = SEEDED_WORKSPACE.id;
const DM = seededRoomId('dm-alex-agent');
const DM_KEY = chatStreamKey(DM);
const MENTION = `{@}[Corvessa](${CORVESSA_ID})`;

const control = (path: string, body?: unknown) =>
  fetch(`${service.url}/__local/${path}`, { method: body === undefined ? 'GET' : 'POST', headers: { 'Content-Type': 'application/json' }, body: body === undefined ? undefined : JSON.stringify(body) }).then((r) => r.json());

async function subscribed(client: GatewayClient, key: string) {
  client.send('subscribe', { stream_key: key });
  client.send('ping');
  const pongs = client.received.filter((m) => m.type === 'pong').length;
  await client.until((c) => c.received.filter((m) => m.type === 'pong').length > pongs, `subscribed to ${key}`);
}

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  await control('agent-sessions/script', { step_ms: 40, chunks: 2, settle_ms: 150 });
  token = await signInForAccessToken(service.url, ALEX.email);
  http = chatClient(service.url, token);
  alex = await openGateway(service.url, token, WS);
  await subscribed(alex, DM_KEY);
});
afterEach(() => alex.close());

let sends = 0;
/** Sends a message in Alex's direct message with the agent and answers the session it started. */
async function startTask(text = 'task: draft the launch plan'): Promise<{ sessionId: string; triggerId: string; key: string }> {
  sends += 1;
  const id = `local-${sends}`;
  alex.command(DM_KEY, 'send_message', { message: text, original_message_id: id, send_request_id: id, thread_root_id: null });
  const trigger = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'new_message' && e.original_message_id === id), 'the trigger');
  const chunk = await alex.until(
    (c) => c.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.triggering_message_id === trigger.id && e.agent_session),
    'the first chunk',
  );
  return { sessionId: chunk.agent_session.session_id, triggerId: trigger.id, key: sessionStreamKey(chunk.agent_session.session_id) };
}

const sessionPath = (sessionId: string) => `/workspaces/${WS}/agent-sessions/${sessionId}`;
const untilSnapshot = (key: string, check: (s: Record<string, any>) => boolean, what: string) =>
  alex.until((c) => c.events(key).filter((e) => e.event === 'agent_session_snapshot').map((e) => e.snapshot).find(check), what, 8000);

let requests = 0;
const rid = () => `00000000-0000-4000-8000-${String((requests += 1)).padStart(12, '0')}`;

describe('a task in a room', () => {
  test('streams its card to the room and its steps to the session, waits on its question, and completes', async () => {
    const { sessionId, triggerId, key } = await startTask(`${MENTION} Please draft the launch plan for Thursday`);
    const card = alex.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.triggering_message_id === triggerId)!;
    expect(card.messages_until_now[0]).toMatchObject({ msg_type: 'router_rationale', routing_route: 'agent_loop', has_steps: true, execution_started: true });
    expect(card.agent_session).toMatchObject({ version: 1, workspace_id: WS, generation: 1, state: 'running', work_timing: { elapsed_ms: 0 } });
    expect(Date.parse(card.agent_session.work_timing.started_at)).not.toBeNaN();

    await subscribed(alex, key);
    const first = await untilSnapshot(key, () => true, 'the snapshot that answers the subscription');
    expect(first).toMatchObject({ session_id: sessionId, accepted_cursor: 0, model_selection: { status: 'ready', available: true } });
    expect(first.commands).toEqual({ nudge: true, answer: false, pause: true, stop: true, resume: false });

    const asking = await untilSnapshot(key, (s) => s.needs_input, 'the question');
    expect(asking).toMatchObject({ state: 'paused', needs_input: true, question_kind: 'question', question_details_status: 'ready', reason: asking.question.text });
    expect(asking.commands).toEqual({ nudge: true, answer: true, pause: false, stop: true, resume: false });

    // Chunks of one stream only move forward.
    const chunks = alex.events(key).filter((e) => e.event === 'ai_chunk_broadcast');
    const positions = chunks.map((e) => [e.stream_step, e.stream_epoch, e.stream_attempt, e.message_stream_index]);
    for (let i = 1; i < positions.length; i += 1) {
      if (chunks[i].stream_id === chunks[i - 1].stream_id) expect(positions[i] > positions[i - 1]).toBe(true);
    }

    const answerId = rid();
    alex.command(key, 'session_answer', { request_id: answerId, question_id: asking.question_id, text: 'Thursday' });
    const confirmed = await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === answerId), 'the answer confirmed');
    expect(confirmed).toMatchObject({ command: 'session_answer', snapshot: { state: 'running', needs_input: false, accepted_cursor: 1 } });

    const done = await untilSnapshot(key, (s) => s.state === 'completed', 'completion');
    expect(done).toMatchObject({ completed_steps: 4, output_cursor: 5, commands: { nudge: false, answer: false, pause: false, stop: false, resume: false } });
    const stored = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'new_message' && e.role === 'assistant' && e.triggering_message_id === triggerId), 'the stored answer');
    expect(stored.agent_session).toMatchObject({ session_id: sessionId, state: 'completed', output_cursor: 5 });
    expect(stored.agent_session_summary).toEqual({ response_id: stored.id, revision: 5, state: 'completed', published_message_id: stored.id });
    expect(alex.events(key).find((e) => e.event === 'agent_session_title')).toMatchObject({ workspace_id: WS, session_id: sessionId, title: 'Draft the launch plan for Thursday' });

    const history = await http.get(`/agent-sessions/${sessionId}/history?limit=50&order=received`);
    expect(history.status).toBe(200);
    const { conversation } = history.body;
    expect(conversation.trigger_message).toMatchObject({ id: triggerId, role: 'user', revision: 1 });
    expect(conversation.messages.map((m: any) => m.role)).toEqual(['assistant', 'assistant', 'assistant', 'user', 'assistant', 'assistant']);
    expect(conversation.messages[3]).toMatchObject({ answers_question_id: asking.question_id, client_submission_id: answerId });
    expect(conversation.messages[0].content.map((i: any) => i.msg_type)).toEqual(['step_start', 'tool_use', 'tool_result', 'step_update', 'step_update', 'step_end']);
  });

  test("the room's answer is stored while the task runs, and its response slot's id names it", async () => {
    const { sessionId, triggerId } = await startTask();
    const history = (await http.get(`/messages/${DM}/history?limit=5&direction=before`)).body.conversation.messages;
    const running = history.find((m: any) => m.triggering_message_id === triggerId && m.role === 'assistant');
    expect(running.agent_session).toMatchObject({ session_id: sessionId, state: 'running' });
    expect(running.content[0]).toMatchObject({ msg_type: 'router_rationale', routing_route: 'agent_loop' });
    const slot = `${triggerId}_response_slot`;
    expect((await http.get(`/messages/${DM}/messages/${slot}/permissions`)).body).toEqual({ can_edit: false, can_delete: true });
    await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'stop' });
    expect((await http.delete(`/messages/${DM}/delete?message_id=${slot}`)).status).toBe(204);
    await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'message_deleted' && e.message_id === running.id), 'the answer deleted');
  });

  test('a subscriber that comes while the task waits on its question hears the answer so far at once', async () => {
    const { sessionId, triggerId, key } = await startTask();
    await subscribed(alex, key);
    await untilSnapshot(key, (s) => s.needs_input, 'the question');
    const late = await openGateway(service.url, token, WS);
    try {
      await subscribed(late, DM_KEY);
      const replay = late.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.triggering_message_id === triggerId);
      expect(replay).toMatchObject({ channel_id: DM, agent_session: { session_id: sessionId, state: 'paused', needs_input: true } });
      expect(replay!.messages_until_now[0]).toMatchObject({ msg_type: 'router_rationale', routing_route: 'agent_loop' });
      expect(replay!.messages_until_now.some((i: any) => i.msg_type === 'ask_user')).toBe(true);
    } finally {
      late.close();
    }
    // Once the task is over there is nothing left to replay.
    await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'stop' });
    await untilSnapshot(key, (s) => s.state === 'stopped', 'the stop');
    const after = await openGateway(service.url, token, WS);
    try {
      await subscribed(after, DM_KEY);
      expect(after.events(DM_KEY).filter((e) => e.event === 'ai_chunk_broadcast')).toEqual([]);
    } finally {
      after.close();
    }
  });

  test('a request "with approval" asks for an approval, answered with approved and never with text', async () => {
    const { sessionId, key } = await startTask('task: draft the launch plan, with approval');
    await subscribed(alex, key);
    const asking = await untilSnapshot(key, (s) => s.needs_input, 'the approval');
    expect(asking).toMatchObject({ question_kind: 'approval', question: { text: 'May I save the plan as a file in this conversation?', options: [] } });
    const textId = rid();
    alex.command(key, 'session_answer', { request_id: textId, question_id: asking.question_id, text: 'yes' });
    const refused = await alex.until((c) => c.errors().find((e) => e.details?.request_id === textId), 'the refusal');
    expect(refused).toMatchObject({ code: 'invalid_command', details: { outcome: 'rejected', command: 'session_answer' } });
    const approveId = rid();
    alex.command(key, 'session_answer', { request_id: approveId, question_id: asking.question_id, approved: true });
    await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === approveId), 'approved');
    await untilSnapshot(key, (s) => s.state === 'completed', 'completion');
    const { messages } = (await http.get(`/agent-sessions/${sessionId}/history`)).body.conversation;
    expect(messages.find((m: any) => m.client_submission_id === approveId).content[0].text).toBe('Approved');
  });

  test('the room\'s own answer_question answers the task, once per request id', async () => {
    const { triggerId, key } = await startTask();
    await subscribed(alex, key);
    const asking = await untilSnapshot(key, (s) => s.needs_input, 'the question');
    for (let i = 0; i < 2; i += 1) alex.command(DM_KEY, 'answer_question', { triggering_message_id: triggerId, question_id: asking.question_id, request_id: 'room-answer', answer: 'Friday' });
    await alex.until((c) => c.events(DM_KEY).filter((e) => e.event === 'agent_session_command' && e.request_id === 'room-answer').length === 2, 'both confirmed');
    const ran = (await control('agent-sessions')).sessions.find((s: any) => s.snapshot.session_id === asking.session_id).ran;
    expect(ran).toEqual(['answer']);
  });

  test('a message that asks for no work gets the plain answer and no session', async () => {
    alex.command(DM_KEY, 'send_message', { message: 'How are you?', original_message_id: 'plain', send_request_id: 'plain', thread_root_id: null });
    const stored = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'new_message' && e.role === 'assistant'), 'the plain answer', 8000);
    expect(stored.agent_session.state).toBe('completed');
    expect((await control('agent-sessions')).sessions).toHaveLength(2);
  });
});

describe('commands', () => {
  test('a pause mid-tool settles before it can resume; a repeated request id runs nothing twice', async () => {
    await control('agent-sessions/script', { step_ms: 2000, chunks: 4, settle_ms: 300 });
    const { sessionId } = await startTask();
    const pause = { version: 1, request_id: rid(), kind: 'pause' };
    const first = await http.post(`${sessionPath(sessionId)}/commands`, pause);
    expect(first.body).toMatchObject({ state: 'paused', reason: 'Paused by the user.', unsettled_invocations: 1, resume_available: false, commands: { resume: true, pause: false } });
    const again = await http.post(`${sessionPath(sessionId)}/commands`, pause);
    expect(again.status).toBe(200);
    expect(again.body.accepted_cursor).toBe(first.body.accepted_cursor);

    const early = await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'resume' });
    expect(early).toMatchObject({ status: 409, body: { code: 'command_not_allowed' } });
    const reused = await http.post(`${sessionPath(sessionId)}/commands`, { ...pause, kind: 'stop' });
    expect(reused).toMatchObject({ status: 409, body: { code: 'request_id_reused' } });

    let settled: any;
    while (!(settled = (await http.get(sessionPath(sessionId))).body).resume_available) await new Promise((r) => setTimeout(r, 50));
    expect(settled.unsettled_invocations).toBe(0);
    const resumed = await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'resume' });
    expect(resumed.body).toMatchObject({ state: 'running', reason: '' });
    const { sessions } = await control('agent-sessions');
    expect(sessions.find((s: any) => s.snapshot.session_id === sessionId).ran).toEqual(['pause', 'resume']);
  });

  test.each([
    ['another version', { version: 2, kind: 'pause' }, true, 400, 'unsupported_version'],
    ['no request id', { version: 1, kind: 'pause' }, false, 400, 'bad_request'],
    ['an unknown kind', { version: 1, kind: 'jump' }, true, 400, 'bad_request'],
    ['a nudge without text', { version: 1, kind: 'nudge', text: '  ' }, true, 400, 'bad_request'],
    ['a nudge over 16384 characters', { version: 1, kind: 'nudge', text: 'x'.repeat(16385) }, true, 400, 'invalid_command'],
    ['a restart of a running task', { version: 1, kind: 'restart' }, true, 409, 'command_not_allowed'],
    ['an answer with no question waiting', { version: 1, kind: 'answer', question_id: 'q', text: 'yes' }, true, 409, 'command_not_allowed'],
  ])('%s is refused', async (_name, body, withId, status, code) => {
    const { sessionId } = await startTask();
    const reply = await http.post(`${sessionPath(sessionId)}/commands`, withId ? { request_id: rid(), ...body } : body);
    expect(reply).toMatchObject({ status, body: { code } });
  });

  test('stop ends the task with its answer so far; restart runs it again as the next generation', async () => {
    await control('agent-sessions/script', { step_ms: 400, chunks: 2, settle_ms: 100 });
    const { sessionId, triggerId, key } = await startTask();
    await subscribed(alex, key);
    await untilSnapshot(key, (s) => s.completed_steps >= 1, 'a finished step');
    const stopped = await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'stop' });
    expect(stopped.body).toMatchObject({ state: 'stopped', reason: 'Stopped by the user.', commands: { stop: false, nudge: false } });
    const stored = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'new_message' && e.triggering_message_id === triggerId && e.role === 'assistant'), 'the stored answer');
    expect(stored.agent_session.state).toBe('stopped');

    const restarted = await http.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'restart' });
    expect(restarted.body).toMatchObject({ state: 'running', generation: 2, completed_steps: 0 });
    const next = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.agent_session?.generation === 2), 'the new generation in the room');
    expect(next.triggering_message_id).toBe(triggerId);
  });

  test("the room's regenerate reruns a task as its next generation, not as a plain answer", async () => {
    const seeded = (await control('agent-sessions')).sessions.find((s: any) => s.snapshot.state === 'stopped').snapshot;
    alex.command(DM_KEY, 'regenerate_message', { triggering_message_id: seeded.triggering_message_id });
    const chunk = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'ai_chunk_broadcast' && e.triggering_message_id === seeded.triggering_message_id), 'the rerun');
    expect(chunk.agent_session).toMatchObject({ session_id: seeded.session_id, generation: 2, state: 'running' });
    expect(chunk.messages_until_now[0].routing_route).toBe('agent_loop');
  });

  test('messages sent while paused stay queued until the run takes them in', async () => {
    await control('agent-sessions/script', { step_ms: 300, chunks: 2, settle_ms: 0 });
    const { sessionId, key } = await startTask();
    await subscribed(alex, key);
    await untilSnapshot(key, () => true, 'subscribed');
    const pauseId = rid();
    alex.command(key, 'session_pause', { request_id: pauseId });
    await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === pauseId), 'paused');
    const sendId = rid();
    alex.command(key, 'session_send_message', { request_id: sendId, content: [{ type: 'text', text: 'Keep it to one page' }], mode: 'gpt-6-astra', reasoning_effort: 'high' });
    const sent = await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === sendId), 'the send confirmed');
    expect(sent.snapshot.model_selection).toMatchObject({ input_cursor: 1, applied_cursor: 1, requested: { mode: 'gpt-6-astra', reasoning_effort: 'high', default_connection_id: null } });

    const queued = (await http.get(`/agent-sessions/${sessionId}/history`)).body.conversation.queued_messages;
    expect(queued).toEqual([expect.objectContaining({ client_submission_id: sendId, received_at: null, revision: 1, role: 'user' })]);

    let resumable: any;
    while (!(resumable = (await http.get(sessionPath(sessionId))).body).resume_available) await new Promise((r) => setTimeout(r, 30));
    expect(resumable.state).toBe('paused');
    alex.command(key, 'session_resume', { request_id: rid() });
    const taken = await alex.until((c) => c.events(key).find((e) => e.event === 'new_message' && e.client_submission_id === sendId && e.received_at), 'taken in');
    expect(taken.revision).toBe(2);
    const history = (await http.get(`/agent-sessions/${sessionId}/history`)).body.conversation;
    expect(history.queued_messages).toEqual([]);
    expect(history.messages.some((m: any) => m.id === taken.id)).toBe(true);
  });

  test('a message queued while the question is open is taken in before the answer, so no received message is older than a queued one', async () => {
    const { sessionId, key } = await startTask();
    await subscribed(alex, key);
    const asking = await untilSnapshot(key, (s) => s.needs_input, 'the question');
    const noteId = rid();
    alex.command(key, 'session_nudge', { request_id: noteId, text: 'Mention the press kit' });
    await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === noteId), 'the nudge confirmed');
    expect((await http.get(`/agent-sessions/${sessionId}/history`)).body.conversation.queued_messages).toHaveLength(1);
    const answerId = rid();
    alex.command(key, 'session_answer', { request_id: answerId, question_id: asking.question_id, text: 'Thursday' });
    await untilSnapshot(key, (s) => s.state === 'completed', 'completion');
    const { messages, queued_messages: queued } = (await http.get(`/agent-sessions/${sessionId}/history`)).body.conversation;
    expect(queued).toEqual([]);
    const note = messages.find((m: any) => m.client_submission_id === noteId);
    const answer = messages.find((m: any) => m.client_submission_id === answerId);
    expect(note.revision).toBe(2);
    expect(note.id < answer.id).toBe(true);
    const steered = messages.findIndex((m: any) => m.role === 'assistant' && m.content.some((i: any) => i.text.includes('“Mention the press kit”')));
    expect(steered).toBeGreaterThan(messages.indexOf(answer));
  });

  test('a connection dropped before the confirmation: the replay with the same request id is confirmed, the command ran once', async () => {
    await control('agent-sessions/script', { step_ms: 2000, chunks: 4, settle_ms: 0 });
    const { sessionId, key } = await startTask();
    await subscribed(alex, key);
    await control('agent-sessions/gateway', { drop_next_commands: 1, apply: true });
    const pauseId = rid();
    const closed = new Promise((resolve) => alex.ws.once('close', resolve));
    alex.command(key, 'session_pause', { request_id: pauseId });
    await closed;
    expect(alex.events(key).some((e) => e.event === 'agent_session_command')).toBe(false);

    alex = await openGateway(service.url, token, WS);
    await subscribed(alex, key);
    alex.command(key, 'session_pause', { request_id: pauseId });
    const confirmed = await alex.until((c) => c.events(key).find((e) => e.event === 'agent_session_command' && e.request_id === pauseId), 'the replay confirmed');
    expect(confirmed.snapshot.state).toBe('paused');
    const { sessions } = await control('agent-sessions');
    expect(sessions.find((s: any) => s.snapshot.session_id === sessionId).ran).toEqual(['pause']);
  });
});

describe('states no command leads to', () => {
  test('a failed task offers restart; a credit-budget pause resumes only when it says so', async () => {
    const failing = await startTask();
    const failed = await control(`agent-sessions/${failing.sessionId}/state`, { state: 'failed' });
    expect(failed).toMatchObject({ state: 'failed', reason_code: 'tool_failed', commands: { stop: false, resume: false } });
    const stored = await alex.until((c) => c.events(DM_KEY).find((e) => e.event === 'new_message' && e.triggering_message_id === failing.triggerId && e.role === 'assistant'), 'the stored answer');
    expect(stored.agent_session.state).toBe('failed');
    expect((await http.post(`${sessionPath(failing.sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'restart' })).body).toMatchObject({ state: 'running', generation: 2, reason_code: '' });

    const paying = await startTask();
    const paused = await control(`agent-sessions/${paying.sessionId}/state`, { state: 'credit_paused' });
    expect(paused).toMatchObject({ state: 'paused', reason_code: 'session_credit_budget_exhausted', resume_available: false, needs_input: false });
    expect((await http.post(`${sessionPath(paying.sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'resume' })).status).toBe(409);
  });
});

describe('history pages', () => {
  test('the newest page, pages before and after an anchor, and one around the trigger', async () => {
    const [seeded] = (await http.get('/agent-sessions?status=completed')).body.sessions.filter((s: any) => s.title.startsWith('Draft'));
    const path = `/agent-sessions/${seeded.session_id}/history?limit=2&order=received`;
    const all = (await http.get(`/agent-sessions/${seeded.session_id}/history?limit=50`)).body.conversation.messages.map((m: any) => m.id);
    expect(all).toHaveLength(6);

    const newest = (await http.get(path)).body;
    expect(newest.conversation.messages.map((m: any) => m.id)).toEqual(all.slice(4));
    expect(newest).toMatchObject({ version: 1, success: true, next_before_message_id: all[4], next_after_message_id: null });
    const older = (await http.get(`${path}&direction=before&anchor_message_id=${all[4]}`)).body;
    expect(older.conversation.messages.map((m: any) => m.id)).toEqual(all.slice(2, 4));
    expect(older).toMatchObject({ next_before_message_id: all[2], next_after_message_id: all[3] });
    expect(older.conversation.queued_messages).toEqual([]);
    const newer = (await http.get(`${path}&direction=after&anchor_message_id=${all[1]}`)).body;
    expect(newer.conversation.messages.map((m: any) => m.id)).toEqual(all.slice(2, 4));
    const around = (await http.get(`${path}&direction=around&anchor_message_id=${newest.conversation.trigger_message.id}`)).body;
    expect(around.conversation.messages.map((m: any) => m.id)).toEqual(all.slice(0, 2));
    expect(around).toMatchObject({ next_before_message_id: null, next_after_message_id: all[1] });
    expect((await http.get(`${path}&direction=around&anchor_message_id=00000000-0000-7000-8000-000000000000`)).status).toBe(404);
    expect((await http.get(`${path}&direction=sideways`)).status).toBe(400);
  });
});

describe('outputs and files', () => {
  test('pages of at most 8 after a cursor, and a signed file link that opens without a token until tampered with', async () => {
    const { sessionId, key } = await startTask();
    await subscribed(alex, key);
    const asking = await untilSnapshot(key, (s) => s.needs_input, 'the question');
    alex.command(key, 'session_answer', { request_id: rid(), question_id: asking.question_id, text: 'Friday' });
    await untilSnapshot(key, (s) => s.state === 'completed', 'completion');

    const page = (await http.get(`${sessionPath(sessionId)}/outputs?after=0&limit=3`)).body;
    expect(page).toMatchObject({ version: 1, next_cursor: 3 });
    expect(page.items.map((i: any) => i.sequence)).toEqual([1, 2, 3]);
    expect(page.items[0]).toMatchObject({ step: 1, rationale: expect.any(String), calls: [{ name: 'todo_write', status: 'completed' }], unavailable: false });
    expect(page.items[2]).toMatchObject({ question: asking.question.text, calls: [{ name: 'ask_user', status: 'completed' }] });
    const rest = (await http.get(`${sessionPath(sessionId)}/outputs?after=3&limit=20`)).body;
    expect(rest.items.map((i: any) => i.sequence)).toEqual([4, 5]);
    const end = (await http.get(`${sessionPath(sessionId)}/outputs?after=5`)).body;
    expect(end).toEqual({ version: 1, items: [], next_cursor: 5 });

    const file = rest.items[0].files[0];
    expect(file).toEqual({ id: 'launch-plan', name: 'launch-plan.md', mime: 'text/markdown' });
    const reply = (await http.get(`${sessionPath(sessionId)}/outputs/4/files/${encodeURIComponent(file.name)}`)).body;
    expect(reply.url.startsWith(`${service.url}/api/v1/agent-session-files/`)).toBe(true);
    expect(Date.parse(reply.signed_url_expires_at) - Date.now()).toBeGreaterThan(9 * 60 * 1000);
    const opened = await fetch(reply.url);
    expect(opened.status).toBe(200);
    expect(opened.headers.get('content-type')).toBe('text/markdown; charset=utf-8');
    expect(await opened.text()).toContain('Target: **Friday**');
    const [payload, mac] = reply.url.split('/').pop().split('.');
    const forged = Buffer.from(JSON.stringify([WS, sessionId, 4, 'launch-plan.md', Date.now() + 10 ** 9])).toString('base64url');
    for (const bad of [`${forged}.${mac}`, `${payload}.${mac.slice(1)}`, payload]) {
      expect((await fetch(`${service.url}/api/v1/agent-session-files/${bad}`)).status).toBe(403);
    }
    expect((await http.get(`${sessionPath(sessionId)}/outputs/4/files/other.md`)).status).toBe(404);
  });
});

describe('a long saved history', () => {
  test('230 more outputs page 8 at a time up to the output cursor', async () => {
    const [seeded] = (await http.get('/agent-sessions?status=completed')).body.sessions.filter((s: any) => s.title.startsWith('Draft'));
    const snapshot = await control(`agent-sessions/${seeded.session_id}/outputs`, { count: 230, unavailable: 2 });
    expect(snapshot.output_cursor).toBe(235);
    const sequences: number[] = [];
    let after = 0;
    for (;;) {
      const page = (await http.get(`${sessionPath(seeded.session_id)}/outputs?after=${after}&limit=8`)).body;
      if (page.items.length === 0) break;
      expect(page.items.length).toBeLessThanOrEqual(8);
      sequences.push(...page.items.map((i: any) => i.sequence));
      after = page.next_cursor;
    }
    expect(sequences).toEqual(Array.from({ length: 235 }, (_, i) => i + 1));
    const added = (await http.get(`${sessionPath(seeded.session_id)}/outputs?after=5&limit=2`)).body.items;
    expect(added.map((i: any) => i.unavailable)).toEqual([true, true]);
  });
});

describe('access', () => {
  test('someone outside the room can neither read the session nor subscribe to it', async () => {
    const { sessionId, key } = await startTask();
    const graceToken = await signInForAccessToken(service.url, 'grace@example.com');
    const grace = chatClient(service.url, graceToken);
    expect((await grace.get(sessionPath(sessionId))).status).toBe(403);
    expect((await grace.get(`/agent-sessions/${sessionId}/history`)).status).toBe(403);
    expect((await grace.post(`${sessionPath(sessionId)}/commands`, { version: 1, request_id: rid(), kind: 'stop' })).status).toBe(403);
    expect((await http.get(`/workspaces/other/agent-sessions/${sessionId}`)).status).toBe(404);
    const socket = await openGateway(service.url, graceToken, WS);
    socket.send('subscribe', { stream_key: key });
    const refused = await socket.until((c) => c.errors()[0], 'the refusal');
    expect(refused).toMatchObject({ code: 'forbidden', message: expect.stringContaining('subscribe') });
    await socket.close();
  });
});

describe('lists', () => {
  test('tasks: the seeded ones first, agent work as agent_loop, plain answers as silent; the sent view pages through every message', async () => {
    const page = (await http.get(`/workspaces/${WS}/tasks?after=`)).body;
    expect(page).toMatchObject({ version: 1, next_cursor: '' });
    expect(page.items.length).toBeGreaterThan(2);
    const tasks = page.items.filter((i: any) => i.routing_route === 'agent_loop');
    expect(tasks.map((i: any) => [i.objective, i.state])).toEqual([
      ['task: compare three survey tools for the onboarding study', 'stopped'],
      ['Please draft the launch plan for press week as a file we can share.', 'completed'],
    ]);
    expect(tasks[0]).toMatchObject({ version: 1, generation: 1, channel_id: DM, channel_type: 'DM', conversation_name: 'Corvessa', private_run: false, session_id: expect.any(String) });
    const silent = page.items.filter((i: any) => i.routing_route === 'silent');
    expect(silent.length).toBeGreaterThan(0);
    expect(silent.every((i: any) => i.session_id === null && i.state === null)).toBe(true);

    const seen = new Set<string>();
    let cursor = '';
    let pages = 0;
    do {
      const next = (await http.get(`/workspaces/${WS}/tasks?view=sent&after=${encodeURIComponent(cursor)}`)).body;
      expect(next.items.length).toBeLessThanOrEqual(20);
      for (const item of next.items) {
        expect(seen.has(item.id)).toBe(false);
        seen.add(item.id);
      }
      cursor = next.next_cursor;
      pages += 1;
    } while (cursor && pages < 20);
    expect(cursor).toBe('');
    expect(pages).toBeGreaterThan(1);

    const stopped = (await http.get(`/workspaces/${WS}/tasks?state=stopped`)).body.items;
    expect(stopped.map((i: any) => i.state)).toEqual(['stopped']);
    const sent = (await http.get(`/workspaces/${WS}/tasks?view=sent`)).body.items;
    expect(sent.some((i: any) => i.routing_route === 'silent' && i.channel_id !== DM)).toBe(true);
    expect((await http.get(`/workspaces/${WS}/tasks?view=sent&state=stopped`)).status).toBe(400);
  });

  test.each([
    ['all', '', ['Compare three survey tools for the onboarding study', 'Draft the launch plan for press week as a file we can share']],
    ['completed', '', ['Compare three survey tools for the onboarding study', 'Draft the launch plan for press week as a file we can share']],
    ['active', '', []],
    ['failed', '', []],
    ['all', '  SURVEY ', ['Compare three survey tools for the onboarding study']],
    ['all', 'corvessa', ['Compare three survey tools for the onboarding study', 'Draft the launch plan for press week as a file we can share']],
  ])('sessions with status %s and search "%s"', async (status, search, titles) => {
    const page = (await http.get(`/agent-sessions?status=${status}&limit=50&search=${encodeURIComponent(search)}`)).body;
    expect(page.version).toBe(1);
    expect(page.sessions.map((s: any) => s.title)).toEqual(titles);
  });

  test('many sessions page 50 at a time without repeats', async () => {
    const { session_ids: made } = await control('agent-sessions/seed', { count: 120 });
    expect(made).toHaveLength(120);
    const sizes: number[] = [];
    const seen = new Set<string>();
    let cursor: string | null = '';
    while (cursor !== null) {
      const page: any = (await http.get(`/agent-sessions?status=completed&limit=50${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ''}`)).body;
      sizes.push(page.sessions.length);
      for (const s of page.sessions) seen.add(s.session_id);
      cursor = page.next_cursor;
    }
    expect(sizes).toEqual([50, 50, 22]);
    expect(seen.size).toBe(122);
  });

  test('sessions page by cursor, follow a room and show a question as needing input', async () => {
    const { sessionId, key } = await startTask();
    await subscribed(alex, key);
    await untilSnapshot(key, (s) => s.needs_input, 'the question');
    const first = (await http.get('/agent-sessions?status=all&limit=2')).body;
    expect(first.sessions[0]).toMatchObject({ session_id: sessionId, state: 'paused', needs_input: true, channel_name: 'Corvessa', channel_type: 'DM' });
    const second = (await http.get(`/agent-sessions?status=all&limit=2&cursor=${encodeURIComponent(first.next_cursor)}`)).body;
    expect(second.sessions).toHaveLength(1);
    expect(second.next_cursor).toBeNull();
    expect((await http.get(`/agent-sessions?status=active&channel_id=${seededRoomId('general')}`)).body.sessions).toEqual([]);
    expect((await http.get(`/agent-sessions?status=active&channel_id=${DM}`)).body.sessions.map((s: any) => s.session_id)).toEqual([sessionId]);
  });
});
