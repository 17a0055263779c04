import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import React from 'react';

import { WorkSessionControlChannel, type AgentSessionSnapshot, type ControlChannelState, type WorkSessionControls } from '@/lib/agent-sessions';
import { apiFetch } from '@/lib/api';
import { sessionSnapshot as snap } from '@/lib/agent-sessions/testing/snapshot';
import { UserStore } from '@/lib/storage';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { renderWithProviders as show } from '../testing/render';

import { SessionControls } from './SessionControls';
import { TaskToolbar } from './TaskToolbar';

jest.mock('expo-router', () => ({ useRouter: () => ({ push: jest.fn() }) }));
jest.mock('@/lib/api', () => ({ ...jest.requireActual('@/lib/api'), apiFetch: jest.fn() }));
const fetchMock = apiFetch as jest.Mock;

const asControls = (channel: WorkSessionControlChannel, state: ControlChannelState): WorkSessionControls => ({
  scope: '["u1","w1","s1"]',
  ...state,
  isConnected: true,
  execute: channel.execute,
  sendMessage: channel.sendMessage,
  answerQuestion: channel.answerQuestion,
  confirmMessage: channel.confirmMessage,
  refresh: channel.refresh,
  retry: channel.retry,
});

function channelSetup() {
  let n = 0;
  const sent: { name: string; args: Record<string, unknown> }[] = [];
  const channel = new WorkSessionControlChannel('w1', 's1', {
    subscribe: () => false,
    resubscribe: () => false,
    unsubscribe: () => undefined,
    sendCommand: (name, _key, args) => void sent.push({ name, args }),
    randomUUID: () => `req-${++n}`,
    t: (_key, english) => english,
  });
  const reply = (snapshot: AgentSessionSnapshot) =>
    act(() => channel.handleEvent('agent-session:s1::chat', { event: 'agent_session_snapshot', requestId: [...sent].reverse().find((s) => s.name === 'session_get_snapshot')!.args.request_id, snapshot }));
  function Host() {
    const [state, setState] = React.useState(channel.getState());
    React.useEffect(() => channel.subscribeState(() => setState(channel.getState())), []);
    return <SessionControls controls={asControls(channel, state)} />;
  }
  return { channel, sent, reply, Host };
}

beforeAll(installMatchMedia);
beforeEach(() => {
  fetchMock.mockReset();
  UserStore.setItem({ id: 'u1' });
});
afterEach(() => jest.useRealTimers());

describe('session controls', () => {
  it('a paused session with unsettled invocations is re-read three times, then offers Refresh', () => {
    jest.useFakeTimers();
    const c = channelSetup();
    show(<c.Host />);
    act(() => c.channel.setActive(true, true));
    const settling = snap({ state: 'paused', unsettledInvocations: 2, resumeAvailable: false });
    c.reply(settling);
    expect(screen.queryByTestId('session-control-refresh')).toBeNull();
    expect((screen.getByTestId('session-control-resume') as HTMLElement).getAttribute('aria-disabled')).toBe('true');
    for (const delay of [1000, 1000, 2000]) {
      act(() => jest.advanceTimersByTime(delay));
      c.reply(settling);
    }
    expect(c.sent.filter((s) => s.name === 'session_get_snapshot')).toHaveLength(4);
    fireEvent.click(screen.getByTestId('session-control-refresh'));
    expect(c.sent.filter((s) => s.name === 'session_get_snapshot')).toHaveLength(5);
  });

  it('an unconfirmed stop disables the controls and offers Retry, which replays it under its id', () => {
    jest.useFakeTimers();
    const c = channelSetup();
    show(<c.Host />);
    act(() => c.channel.setActive(true, true));
    c.reply(snap());
    fireEvent.click(screen.getByTestId('session-control-stop'));
    act(() => jest.advanceTimersByTime(20000));
    expect(screen.getByTestId('session-controls-error').textContent).toBe('The command has not been confirmed. Retry to confirm it.');
    c.reply(snap());
    expect((screen.getByTestId('session-control-pause') as HTMLElement).getAttribute('aria-disabled')).toBe('true');
    fireEvent.click(screen.getByTestId('session-control-retry'));
    const stops = c.sent.filter((s) => s.name === 'session_stop');
    expect(stops).toHaveLength(2);
    expect(stops[1].args.request_id).toBe(stops[0].args.request_id);
  });

  it.each([
    ['resumable', snap({ state: 'paused', reasonCode: 'session_credit_budget_exhausted', resumeAvailable: true }), 'Your work is saved. Resume to continue on free-tier models.', true, false],
    ['out of credits', snap({ state: 'paused', reasonCode: 'session_credit_budget_exhausted', resumeAvailable: false }), 'This run has no free credits available.', false, true],
  ])('a credit-budget pause, %s', (_name, snapshot, text, resumeShown, usageShown) => {
    const c = channelSetup();
    show(<c.Host />);
    act(() => c.channel.setActive(true, true));
    c.reply(snapshot);
    expect(screen.getByTestId('session-credit-pause').textContent).toContain(text);
    expect(!!screen.queryByTestId('session-control-resume')).toBe(resumeShown);
    expect(!!screen.queryByText('View usage')).toBe(usageShown);
  });
});

describe('task toolbar', () => {
  const session = { version: 1, workspaceId: 'w1', sessionId: 's1', generation: 1, outputCursor: 1, state: 'running' };

  it('Stop pauses the task; Steer sends the trimmed direction', async () => {
    fetchMock.mockImplementation(async (path: string, options?: { method?: string; body?: Record<string, unknown> }) =>
      options?.method === 'POST' ? snap({ state: options.body?.kind === 'pause' ? 'paused' : 'running' }) : snap(),
    );
    show(<TaskToolbar session={session} />);
    await waitFor(() => expect(screen.getByTestId('task-toolbar-steer')).toBeTruthy());
    fireEvent.click(screen.getByTestId('task-toolbar-stop'));
    await waitFor(() => expect(fetchMock.mock.calls.some(([, o]) => o?.body?.kind === 'pause')).toBe(true));
    fireEvent.click(screen.getByTestId('task-toolbar-steer'));
    fireEvent.change(screen.getByTestId('steer-input'), { target: { value: '  Focus on Europe  ' } });
    fireEvent.click(screen.getByTestId('steer-send'));
    await waitFor(() => expect(fetchMock.mock.calls.find(([, o]) => o?.body?.kind === 'nudge')?.[1].body).toMatchObject({ kind: 'nudge', text: 'Focus on Europe', version: 1 }));
    await waitFor(() => expect(screen.queryByTestId('steer-dialog')).toBeNull());
  });

  it('a quick answer is stopped, dropping an empty response', async () => {
    fetchMock.mockResolvedValue(snap());
    show(<TaskToolbar session={session} stopDiscardsIfEmpty />);
    fireEvent.click(screen.getByTestId('task-toolbar-stop'));
    await waitFor(() =>
      expect(fetchMock.mock.calls.find(([, o]) => o?.method === 'POST')?.[1].body).toMatchObject({ kind: 'stop', discardResponseIfEmpty: true }),
    );
  });
});
