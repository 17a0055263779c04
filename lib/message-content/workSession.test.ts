import { EMessageRole, EMessageType, type Message } from '@/lib/messages';
import {
  getWorkSessionAccessibilityLabel,
  getWorkSessionDescription,
  getWorkSessionDisplayState,
  getWorkSessionPill,
  getWorkSessionResponse,
  getWorkSessionTitle,
  WORK_SESSION_NAVIGATION_ENABLED,
} from './workSession';

const session = (extra: Record<string, unknown> = {}) => ({ version: 1, workspaceId: 'w', sessionId: 's1', generation: 1, outputCursor: 2, state: 'running', ...extra });
const message = (extra: Partial<Message> = {}): Message => ({
  id: 'a',
  role: EMessageRole.Assistant,
  timestamp: '2026-01-10T10:00:00Z',
  content: [{ type: EMessageType.Text, text: 'Reading the files' }],
  agentSession: session(),
  agentSessionSummary: { responseId: 'r', revision: 2, state: 'running' },
  ...extra,
});

describe('work-session card', () => {
  it.each([
    ['paused', true, 'needs_input', 'Needs Input', 'gray', true],
    ['paused', false, 'paused', 'Paused', 'gray', false],
    ['running', true, 'running', 'In progress', 'gray', false],
    ['waiting', false, 'waiting', 'Waiting', 'yellow', false],
    ['stopped', false, 'stopped', 'Stopped', 'gray', false],
    ['completed', false, 'completed', 'Completed', 'green', false],
    ['failed', false, 'failed', 'Error', 'red', false],
  ])('%s (needs input %s) shows %s', (state, needsInput, display, label, tone, primary) => {
    const shown = getWorkSessionDisplayState(state, needsInput);
    expect(shown).toBe(display);
    expect(getWorkSessionPill(shown!)).toMatchObject({ label, tone, primary });
  });

  it('has no display state for an unknown state', () => {
    expect(getWorkSessionDisplayState('exploded')).toBeNull();
  });

  it('titles and labels the card', () => {
    expect(getWorkSessionTitle('Quarterly report')).toBe('Session · Quarterly report');
    expect(getWorkSessionTitle('  ')).toBe('Session');
    expect(getWorkSessionAccessibilityLabel(undefined, 'Paused')).toBe('Open session: Session, Paused');
  });

  it.each([
    ['failed', 'Out of memory', 'Reading', 'Out of memory'],
    ['paused', '', 'Reading', 'Reading'],
    ['needs_input', 'Which quarter?', 'Reading', 'Which quarter?'],
    ['running', 'Resumed', 'Reading', 'Reading'],
    ['waiting', 'Waiting on a tool', null, 'Waiting on a tool'],
    ['running', null, null, 'In progress'],
    ['completed', 'Done', 'Reading', null],
  ] as const)('a %s session describes itself', (state, reason, progress, expected) => {
    expect(getWorkSessionDescription(state, reason, progress)).toBe(expected);
  });

  it('stays hidden while work-session navigation is off, and decides from the message once it is on', () => {
    expect(WORK_SESSION_NAVIGATION_ENABLED).toBe(true);
    expect(getWorkSessionResponse(message()).shown).toBe(true);
    expect(getWorkSessionResponse(message(), false, false).shown).toBe(false);
    expect(getWorkSessionResponse(message(), false, true)).toMatchObject({ shown: true, sessionId: 's1', displayState: 'running', description: 'Reading the files' });
    expect(getWorkSessionResponse(message(), true, true).shown).toBe(false);
    expect(getWorkSessionResponse(message({ agentSessionSummary: null }), false, true).shown).toBe(false);
  });
});
