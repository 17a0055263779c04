import { apiFetch } from '@/lib/api';

import { sendAgentSessionCommand } from './commands';

jest.mock('@/lib/api', () => ({ ...jest.requireActual('@/lib/api'), apiFetch: jest.fn() }));
const fetchMock = apiFetch as jest.Mock;

const record = { version: 1, workspaceId: 'w 1', sessionId: 's/1' };
const answer = { kind: 'answer' as const, questionId: 'q1', text: 'Yes' };
const snapshot = { ...record, generation: 1, outputCursor: 2, state: 'running' };

const sentIds = () => fetchMock.mock.calls.map(([, options]) => (options as { body: { requestId: string } }).body.requestId);

beforeEach(() => fetchMock.mockReset());

describe('session commands', () => {
  it('posts the command with its version to the encoded session path', async () => {
    fetchMock.mockResolvedValueOnce(snapshot);
    await expect(sendAgentSessionCommand(record, answer)).resolves.toEqual(snapshot);
    const [path, options] = fetchMock.mock.calls[0];
    expect(path).toMatch(/\/workspaces\/w%201\/agent-sessions\/s%2F1\/commands$/);
    expect(options).toMatchObject({ method: 'POST', body: { kind: 'answer', questionId: 'q1', text: 'Yes', version: 1 } });
  });

  it('a retry after a failure reuses the request id; after a success the same command gets a new one', async () => {
    fetchMock.mockRejectedValueOnce(new Error('offline')).mockResolvedValueOnce(snapshot).mockResolvedValueOnce(snapshot);
    await expect(sendAgentSessionCommand(record, answer)).rejects.toThrow('offline');
    await sendAgentSessionCommand(record, answer);
    await sendAgentSessionCommand(record, answer);
    const [first, retry, next] = sentIds();
    expect(retry).toBe(first);
    expect(next).not.toBe(first);
  });

  it.each([
    ['a record of another protocol version', { ...record, version: 2 }, 'Task controls are unavailable.'],
    ['a record without a session id', { ...record, sessionId: '' }, 'Task controls are unavailable.'],
  ])('refuses %s without a request', async (_name, given, message) => {
    await expect(sendAgentSessionCommand(given, answer)).rejects.toThrow(message);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('refuses a reply of another protocol version and keeps the id for the retry', async () => {
    fetchMock.mockResolvedValueOnce({ ...snapshot, version: 2 }).mockResolvedValueOnce(snapshot);
    const nudge = { kind: 'nudge' as const, text: 'Shorter, please' };
    await expect(sendAgentSessionCommand(record, nudge)).rejects.toThrow('Update the app to control this task.');
    await sendAgentSessionCommand(record, nudge);
    const [first, retry] = sentIds();
    expect(retry).toBe(first);
  });
});

describe('request ids', () => {
  const V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

  it('are random version-4 UUIDs, kept per workspace, session and command', () => {
    const { commandRequestId, forgetCommandRequestId } = jest.requireActual('./commands') as typeof import('./commands');
    expect(commandRequestId()).toMatch(V4);
    expect(commandRequestId()).not.toBe(commandRequestId());
    const pause = commandRequestId('w', 's', { kind: 'pause' });
    expect(pause).toMatch(V4);
    expect(commandRequestId('w', 's', { kind: 'pause' })).toBe(pause);
    expect(commandRequestId('w', 's2', { kind: 'pause' })).not.toBe(pause);
    expect(commandRequestId('w', 's', { kind: 'stop' })).not.toBe(pause);
    forgetCommandRequestId('w', 's', { kind: 'pause' });
    expect(commandRequestId('w', 's', { kind: 'pause' })).not.toBe(pause);
  });
});
