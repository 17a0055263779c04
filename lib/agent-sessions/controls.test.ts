import { COMMAND_UNCONFIRMED_TEXT, CONTROLS_UNAVAILABLE_TEXT, CONTROL_WAIT_MS } from './controlTypes';
import { WorkSessionControlChannel } from './controls';
import type { AgentSessionSnapshot } from './session';
import { sessionSnapshot as snap } from './testing/snapshot';

// A fake gateway: records what the channel sends and lets the test answer as the service would.

const KEY = 'agent-session:s1::chat';

function setup({ newSubscription = false } = {}) {
  let n = 0;
  const sent: { name: string; args: Record<string, unknown>; onDropped?: () => void }[] = [];
  const deps = {
    subscribe: jest.fn(() => newSubscription),
    resubscribe: jest.fn(() => false),
    unsubscribe: jest.fn(),
    sendCommand: jest.fn((name: string, _key: string, args: Record<string, unknown>, onDropped?: () => void) => {
      sent.push({ name, args, onDropped });
    }),
    randomUUID: () => `req-${++n}`,
    t: (_key: string, english: string) => english,
  };
  const channel = new WorkSessionControlChannel('w1', 's1', deps);
  const emit = (data: Record<string, unknown>, key = KEY) => channel.handleEvent(key, data);
  const last = (name?: string) => [...sent].reverse().find((c) => !name || c.name === name)!;
  const replySnapshot = (snapshot: AgentSessionSnapshot) => emit({ event: 'agent_session_snapshot', requestId: last('session_get_snapshot').args.request_id, snapshot });
  const confirm = (snapshot: AgentSessionSnapshot) => {
    const command = sent.find((c) => c.name !== 'session_get_snapshot' && c.args.request_id === channel.getState().pending?.requestId)!;
    emit({ event: 'agent_session_command', requestId: command.args.request_id, command: command.name, snapshot });
  };
  const open = (snapshot: AgentSessionSnapshot = snap()) => {
    channel.setActive(true, true);
    replySnapshot(snapshot);
  };
  const snapshotRequests = () => sent.filter((c) => c.name === 'session_get_snapshot').length;
  return { channel, deps, sent, emit, last, replySnapshot, confirm, open, snapshotRequests, state: () => channel.getState() };
}

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

describe('opening the control channel', () => {
  it('asks for a snapshot at once on a subscription that existed, and is ready once one is accepted', () => {
    const c = setup();
    c.channel.setActive(true, true);
    expect(c.deps.subscribe).toHaveBeenCalledWith(KEY);
    expect(c.last().name).toBe('session_get_snapshot');
    expect(c.state().ready).toBe(false);
    c.replySnapshot(snap());
    expect(c.state()).toMatchObject({ ready: true, error: null, snapshot: { state: 'running' } });
  });

  it('waits for the unsolicited snapshot of a new subscription, then asks for one', () => {
    const c = setup({ newSubscription: true });
    c.channel.setActive(true, true);
    expect(c.sent).toHaveLength(0);
    c.emit({ event: 'agent_session_snapshot', snapshot: snap({ outputCursor: 2 }) });
    expect(c.state().snapshot?.outputCursor).toBe(2);
    expect(c.last().name).toBe('session_get_snapshot');
  });

  it.each([
    ['no unsolicited snapshot', true, () => undefined],
    ['no answer to the snapshot request', false, () => undefined],
  ])('is unavailable after %s within the wait', (_name, newSubscription) => {
    const c = setup({ newSubscription });
    c.channel.setActive(true, true);
    jest.advanceTimersByTime(CONTROL_WAIT_MS - 1);
    expect(c.state().error).toBeNull();
    jest.advanceTimersByTime(1);
    expect(c.state()).toMatchObject({ ready: false, error: { message: CONTROLS_UNAVAILABLE_TEXT } });
  });

  it.each([
    ['of another session', snap({ sessionId: 's2' })],
    ['without command flags', snap({ commands: undefined })],
    ['of generation 0', snap({ generation: 0 })],
  ])('is unavailable when its own request is answered with a snapshot %s', (_name, snapshot) => {
    const c = setup();
    c.channel.setActive(true, true);
    c.replySnapshot(snapshot);
    expect(c.state()).toMatchObject({ ready: false, snapshot: null, error: { message: CONTROLS_UNAVAILABLE_TEXT } });
  });
});

describe('accepting snapshots', () => {
  it.each([
    ['a higher generation with a smaller cursor', snap({ generation: 3, outputCursor: 0, acceptedCursor: 5 }), 3],
    ['a lower generation', snap({ generation: 1, outputCursor: 9, acceptedCursor: 5 }), 2],
    ['a smaller accepted cursor', snap({ generation: 2, outputCursor: 9, acceptedCursor: 4 }), 2],
    ['another workspace', snap({ workspaceId: 'w2', generation: 5, acceptedCursor: 9 }), 2],
  ])('against a held generation-2 snapshot, %s', (_name, incoming, generation) => {
    const c = setup();
    c.open(snap({ generation: 2, outputCursor: 4, acceptedCursor: 5 }));
    c.emit({ event: 'agent_session_snapshot', snapshot: incoming });
    expect(c.state().snapshot?.generation).toBe(generation);
  });

  it('asks again when its own reply is older than what was seen meanwhile', () => {
    const c = setup();
    c.channel.setActive(true, true);
    c.emit({ event: 'agent_session_snapshot', snapshot: snap({ generation: 3 }) });
    expect(c.snapshotRequests()).toBe(1);
    c.emit({ event: 'agent_session_snapshot', requestId: c.sent[0].args.request_id, snapshot: snap({ generation: 2 }) });
    expect(c.snapshotRequests()).toBe(2);
    expect(c.state()).toMatchObject({ ready: false, snapshot: { generation: 3 } });
    c.replySnapshot(snap({ generation: 3 }));
    expect(c.state().ready).toBe(true);
  });

  it('reads the snapshot again when another event shows a newer record or accepted cursor', () => {
    const c = setup();
    c.open();
    const before = c.snapshotRequests();
    c.emit({ event: 'ai_chunk_broadcast', agentSession: snap({ outputCursor: 1 }) });
    expect(c.snapshotRequests()).toBe(before);
    c.emit({ event: 'ai_chunk_broadcast', agentSession: snap({ outputCursor: 2 }) });
    expect(c.snapshotRequests()).toBe(before + 1);
  });
});

describe('commands', () => {
  it('sends a command, shows it pending and takes the confirmation snapshot', () => {
    const c = setup();
    c.open();
    expect(c.channel.execute({ kind: 'pause' })).toBe(true);
    expect(c.last()).toMatchObject({ name: 'session_pause', args: { request_id: expect.any(String) } });
    expect(c.state().pending?.command).toEqual({ kind: 'pause' });
    expect(c.channel.execute({ kind: 'stop' })).toBe(false);
    c.confirm(snap({ state: 'paused', outputCursor: 2, acceptedCursor: 2 }));
    expect(c.state()).toMatchObject({ pending: null, unconfirmed: null, error: null, ready: true, snapshot: { state: 'paused' } });
  });

  it('a retried pause reuses its request id, and the unconfirmed pause blocks other commands until then', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    const first = c.last('session_pause').args.request_id;
    jest.advanceTimersByTime(CONTROL_WAIT_MS);
    expect(c.state()).toMatchObject({ pending: null, error: { message: COMMAND_UNCONFIRMED_TEXT, outcome: 'unconfirmed' } });
    c.replySnapshot(snap());
    expect(c.channel.execute({ kind: 'stop' })).toBe(false);
    expect(c.channel.execute({ kind: 'nudge', text: 'Faster' })).toBe(false);
    c.channel.retry();
    expect(c.last('session_pause').args.request_id).toBe(first);
    c.confirm(snap({ state: 'paused', acceptedCursor: 2 }));
    expect(c.state().unconfirmed).toBeNull();
    expect(c.channel.execute({ kind: 'stop' })).toBe(true);
    expect(c.last('session_stop').args.request_id).not.toBe(first);
  });

  it('a command whose socket dropped is unconfirmed at once, never silently sent again', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'stop' });
    const sends = c.sent.length;
    c.last('session_stop').onDropped?.();
    expect(c.state()).toMatchObject({ pending: null, error: { outcome: 'unconfirmed' }, unconfirmed: { command: { kind: 'stop' } } });
    jest.advanceTimersByTime(CONTROL_WAIT_MS * 2);
    expect(c.sent.filter((s) => s.name === 'session_stop')).toHaveLength(1);
    expect(c.sent.length).toBe(sends);
  });

  it('leaving the screen leaves a pending command unconfirmed; coming back keeps it for the retry', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    const id = c.last('session_pause').args.request_id;
    c.channel.setActive(true, false);
    expect(c.state()).toMatchObject({ ready: false, pending: null, error: { outcome: 'unconfirmed' } });
    c.channel.setActive(true, true);
    c.emit({ event: 'agent_session_snapshot', snapshot: snap() });
    c.replySnapshot(snap());
    c.channel.retry();
    expect(c.last('session_pause').args.request_id).toBe(id);
  });

  it.each([
    ['a rejection forgets the command', 'rejected', null],
    ['another outcome keeps it unconfirmed', 'failed', { command: { kind: 'pause' } }],
  ])('an error for the pending command: %s', (_name, outcome, unconfirmed) => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    c.emit({ type: 'error', code: 'conflict', message: 'Busy', requestId: c.last('session_pause').args.request_id, outcome });
    expect(c.state()).toMatchObject({ pending: null, error: { message: 'Busy' }, unconfirmed });
  });

  it('a forbidden error drops the snapshot and leaves the channel not ready', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    c.emit({ type: 'error', code: 'forbidden', message: 'No access', requestId: c.last('session_pause').args.request_id, outcome: 'rejected' });
    expect(c.state()).toMatchObject({ ready: false, snapshot: null, pending: null });
  });

  it('a confirmation after a snapshot that arrived meanwhile takes its state and reads the snapshot again', () => {
    const c = setup();
    c.open(snap({ acceptedCursor: 1 }));
    c.channel.execute({ kind: 'pause' });
    c.emit({ event: 'agent_session_snapshot', snapshot: snap({ acceptedCursor: 2, reason: 'old' }) });
    c.confirm(snap({ state: 'paused', reason: 'Paused by you', outputCursor: 3, acceptedCursor: 3 }));
    expect(c.state().snapshot).toMatchObject({ state: 'paused', reason: 'Paused by you', outputCursor: 3, acceptedCursor: 3 });
    expect(c.state().pending).toBeNull();
    // The read that was out when the command was confirmed is followed by a fresh one.
    const before = c.snapshotRequests();
    c.replySnapshot(snap({ state: 'paused', outputCursor: 3, acceptedCursor: 3 }));
    expect(c.snapshotRequests()).toBe(before + 1);
  });

  it('answers a question and resolves once confirmed', async () => {
    const c = setup();
    c.open(snap({ questionId: 'q1', questionKind: 'question', questionDetailsStatus: 'ready' }));
    const answered = c.channel.answerQuestion({ questionId: 'q1', text: 'Blue' });
    expect(c.last()).toMatchObject({ name: 'session_answer', args: { question_id: 'q1', text: 'Blue' } });
    c.confirm(snap({ acceptedCursor: 2 }));
    await expect(answered).resolves.toBeUndefined();
  });

  it('sends a message under the caller id, with files and selection on the wire', () => {
    const c = setup();
    c.open();
    const selection = { mode: 'auto', reasoningEffort: 'high', defaultConnectionId: null };
    expect(c.channel.sendMessage('Hi', 'send-1', false, ['/f/a.txt'])).toBe(true);
    expect(c.last()).toMatchObject({ name: 'session_send_message', args: { request_id: 'send-1', content: [{ type: 'text', text: 'Hi' }], file_paths: ['/f/a.txt'] } });
    expect(c.state().sendRequestId).toBe('send-1');
    c.confirm(snap({ acceptedCursor: 2 }));
    expect(c.state().sendResult).toEqual({ requestId: 'send-1', outcome: 'accepted' });
    // A selection needs the snapshot's model selection ready and available.
    expect(c.channel.sendMessage('Hi', 'send-2', false, undefined, selection)).toBe(false);
  });
});

describe('resume checks', () => {
  const settling = snap({ state: 'paused', unsettledInvocations: 2, resumeAvailable: false });

  it('reads a paused session with unsettled invocations again at +1, +2 and +4 s, then stops', () => {
    const c = setup();
    c.open(settling);
    expect(c.state().checkingResume).toBe(true);
    const at = (ms: number) => {
      jest.advanceTimersByTime(ms);
      c.replySnapshot(settling);
      return c.snapshotRequests();
    };
    const start = c.snapshotRequests();
    expect(at(999)).toBe(start);
    expect(at(1)).toBe(start + 1);
    expect(at(1000)).toBe(start + 2);
    expect(at(1999)).toBe(start + 2);
    expect(at(1)).toBe(start + 3);
    expect(c.state().checkingResume).toBe(false);
    jest.advanceTimersByTime(60000);
    expect(c.snapshotRequests()).toBe(start + 3);
  });

  it('ends the checks once the session can be resumed', () => {
    const c = setup();
    c.open(settling);
    jest.advanceTimersByTime(1000);
    c.replySnapshot({ ...settling, unsettledInvocations: 0, resumeAvailable: true, acceptedCursor: 2 });
    expect(c.state().checkingResume).toBe(false);
    const requests = c.snapshotRequests();
    jest.advanceTimersByTime(5000);
    expect(c.snapshotRequests()).toBe(requests);
  });
});

describe('replaying an unconfirmed command', () => {
  it('is sent even when the snapshot already shows its effect, and its confirmation clears it', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    const id = c.last('session_pause').args.request_id;
    c.last('session_pause').onDropped?.();
    c.channel.refresh();
    c.replySnapshot(snap({ state: 'paused', acceptedCursor: 2 }));
    expect(c.channel.execute({ kind: 'resume' })).toBe(false);
    c.channel.retry();
    expect(c.last('session_pause').args.request_id).toBe(id);
    c.confirm(snap({ state: 'paused', acceptedCursor: 2 }));
    expect(c.state()).toMatchObject({ unconfirmed: null, error: null, snapshot: { state: 'paused' } });
  });
});

describe('an unconfirmed command behind another error', () => {
  it('comes back into view once the channel is ready again', () => {
    const c = setup();
    c.open();
    c.channel.execute({ kind: 'pause' });
    // The service pushes its change; the channel asks for the snapshot, and then the socket goes.
    c.emit({ event: 'agent_session_snapshot', snapshot: snap({ state: 'paused', acceptedCursor: 2 }) });
    c.last('session_pause').onDropped?.();
    c.last('session_get_snapshot').onDropped?.();
    expect(c.state().error?.message).toBe(CONTROLS_UNAVAILABLE_TEXT);
    c.channel.setActive(true, false);
    c.channel.setActive(true, true);
    c.emit({ event: 'agent_session_snapshot', snapshot: snap({ state: 'paused', acceptedCursor: 2 }) });
    c.replySnapshot(snap({ state: 'paused', acceptedCursor: 2 }));
    expect(c.state()).toMatchObject({ ready: true, unconfirmed: { command: { kind: 'pause' } }, error: { message: COMMAND_UNCONFIRMED_TEXT, outcome: 'unconfirmed' } });
  });
});
