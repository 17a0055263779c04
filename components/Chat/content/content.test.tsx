import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { getWorkSessionResponse } from '@/lib/message-content';
import { EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';
import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { StatusRow } from './StatusRow';
import { TaskStatusRow } from './TaskStatusRow';
import { WorkSessionCard } from './WorkSessionCard';

const T0 = Date.parse('2026-01-10T10:00:00.000Z');
const session = (extra: Record<string, unknown> = {}) => ({ version: 1, workspaceId: 'w', sessionId: 's1', generation: 1, outputCursor: 0, state: 'running', startedAt: new Date(T0).toISOString(), ...extra });
const text = (value: string, extra: Partial<ContentItem> = {}): ContentItem => ({ type: EMessageType.Text, text: value, ...extra });
const agent = (extra: Partial<Message> = {}): Message => ({ id: 'a', role: EMessageRole.Assistant, content: [], timestamp: new Date(T0).toISOString(), ...extra });

const show = (node: React.ReactElement) =>
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
    </ThemeProvider>,
  );

beforeAll(installMatchMedia);
afterEach(() => jest.useRealTimers());

describe('StatusRow', () => {
  it.each([
    ['running', 'Running'],
    ['completed', 'Completed'],
    ['paused', 'Paused'],
    ['stopped', 'Stopped'],
    ['failed', 'Failed'],
    ['idle', 'Unfinished or mixed results'],
  ] as const)('an expandable %s row is labelled with its status and unfolds', (status, statusLabel) => {
    const onToggle = jest.fn();
    const { rerender } = show(
      <StatusRow label="Search" detail="2 actions" status={status} expandable onToggle={onToggle}>
        <span>details</span>
      </StatusRow>,
    );
    expect(screen.getByTestId(`status-glyph-${status}`)).toBeTruthy();
    const row = screen.getByRole('button', { name: `Search, ${statusLabel}` });
    expect(screen.queryByText('details')).toBeNull();
    fireEvent.click(row);
    expect(onToggle).toHaveBeenCalledTimes(1);
    rerender(
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <StatusRow label="Search" status={status} expandable expanded onToggle={onToggle}>
            <span>details</span>
          </StatusRow>
        </NativeThemeProvider>
      </ThemeProvider>,
    );
    expect(screen.getByText('details')).toBeTruthy();
  });

  it('is no button without details', () => {
    show(<StatusRow label="Search" status="completed" />);
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('TaskStatusRow', () => {
  it('redraws its working clock every second', () => {
    jest.useFakeTimers({ now: T0 + 5000 });
    show(<TaskStatusRow message={agent({ agentSession: session(), content: [text('Search', { msgType: 'step_start' })] })} />);
    expect(screen.getByText('Working for 5s')).toBeTruthy();
    act(() => void jest.advanceTimersByTime(1000));
    expect(screen.getByText('Working for 6s')).toBeTruthy();
    act(() => void jest.advanceTimersByTime(55_000));
    expect(screen.getByText('Working for 1m 1s')).toBeTruthy();
  });

  it('shows how long a finished task worked and unfolds its steps with their code', () => {
    jest.useFakeTimers({ now: T0 + 600_000 });
    const done = agent({
      agentSession: session({ state: 'completed', completedAt: new Date(T0 + 59_000).toISOString() }),
      content: [text('Search', { msgType: 'step_start' }), text('looked up prices', { msgType: 'step_update' }), text('', { msgType: 'step_end' }), { type: EMessageType.CodeResult, output: '42', outcome: 'OUTCOME_OK' }, text('The answer is 42.')],
    });
    show(<TaskStatusRow message={done} />);
    const row = screen.getByRole('button', { name: 'Worked for 59s, Completed' });
    expect(screen.queryByText('looked up prices')).toBeNull();
    fireEvent.click(row);
    expect(screen.getByText('looked up prices')).toBeTruthy();
    expect(screen.getByText('42')).toBeTruthy();
  });

  it('after work shows the saved outputs in place of the message steps, with its code results', () => {
    const done = agent({
      agentSession: session({ state: 'completed', outputCursor: 2, completedAt: new Date(T0 + 59_000).toISOString() }),
      content: [text('Search', { msgType: 'step_start' }), text('looked up prices', { msgType: 'step_update' }), text('', { msgType: 'step_end' }), { type: EMessageType.CodeResult, output: '42', outcome: 'OUTCOME_OK' }, text('The answer is 42.')],
    });
    show(<TaskStatusRow message={done} renderSavedActivity={() => <span>saved outputs</span>} />);
    fireEvent.click(screen.getByRole('button', { name: 'Worked for 59s, Completed' }));
    expect(screen.getByText('saved outputs')).toBeTruthy();
    expect(screen.getByText('42')).toBeTruthy();
    expect(screen.queryByText('looked up prices')).toBeNull();
  });

  it('keeps saved activity behind its toggle while working', () => {
    jest.useFakeTimers({ now: T0 + 1000 });
    const working = agent({
      agentSession: session({ outputCursor: 4 }),
      content: [text('Run', { msgType: 'step_start' }), { type: EMessageType.Code, code: 'print(1)' }, text('', { msgType: 'step_end' }), text('Partial answer', { isComplete: false })],
    });
    show(<TaskStatusRow message={working} />);
    fireEvent.click(screen.getAllByRole('button')[0]);
    expect(screen.queryByText(/print\(1\)/)).toBeNull();
    fireEvent.click(screen.getByText('Show saved activity'));
    expect(screen.getByText('Hide saved activity')).toBeTruthy();
    expect(screen.getAllByText(/print\(1\)/).length).toBeGreaterThan(0);
  });

  it('explains a stop and shows the routing note above it', () => {
    show(<TaskStatusRow message={agent({ agentSession: session({ state: 'stopped', reason: 'Stopped by the user.' }), content: [text('Sending this to an agent', { msgType: 'router_rationale' })] })} />);
    expect(screen.getByText('Work is stopped by the user')).toBeTruthy();
    expect(screen.getByText('Your work so far is saved. Restart to try again.')).toBeTruthy();
    expect(screen.getByTestId('task-routing-note')).toBeTruthy();
  });
});

describe('WorkSessionCard', () => {
  const message = agent({
    agentSession: session({ state: 'paused', needsInput: true, title: 'Quarterly report', reason: 'Which quarter?' }),
    agentSessionSummary: { responseId: 'r', revision: 2, state: 'paused' },
    content: [text('Collecting numbers')],
  });
  const withOutput = { ...message, agentSession: { ...message.agentSession!, outputCursor: 2 } };

  it('draws the title, the needs-input badge, the reason and the controls, and opens on press', () => {
    const open = jest.fn();
    const onDelete = jest.fn();
    show(<WorkSessionCard message={withOutput} response={{ ...getWorkSessionResponse(withOutput, false, true), open }} controls={<span>controls</span>} onDelete={onDelete} />);
    const card = screen.getByRole('button', { name: 'Open session: Quarterly report, Needs Input' });
    expect(screen.getByText('Session · Quarterly report')).toBeTruthy();
    expect(screen.getByTestId('work-session-state-needs_input')).toBeTruthy();
    expect(screen.getByText('Which quarter?')).toBeTruthy();
    expect(screen.getByText('controls')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    expect(onDelete).toHaveBeenCalled();
    expect(open).not.toHaveBeenCalled();
    fireEvent.click(card);
    expect(open).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['the message hides it', getWorkSessionResponse(withOutput, true)],
    ['session navigation is off', getWorkSessionResponse(withOutput, false, false)],
  ])('draws nothing while the card is not to be shown (%s)', (_case, response) => {
    show(<WorkSessionCard message={withOutput} response={response} />);
    expect(screen.queryByTestId('work-session-card')).toBeNull();
  });
});
