import type { ComposerRow } from '@/lib/session-messages';

import { buildSessionRows, isStepMessage } from './rows';

const m = (id: string, content: ComposerRow['content'], over: Partial<ComposerRow> = {}): ComposerRow => ({
  id,
  revision: 1,
  createdAt: '2026-03-02T10:00:00Z',
  receivedAt: '2026-03-02T10:00:00Z',
  role: 'assistant',
  content,
  ...over,
});
const step = (id: string, label: string, end = 'step_end', over: Partial<ComposerRow> = {}) =>
  m(id, [{ type: 'text', msgType: 'step_start', text: label }, { type: 'text', msgType: 'tool_use', text: 'x' }, { type: 'text', msgType: end, text: '' }], over);

describe('session rows', () => {
  it('heads the list with the trigger and the divider, and folds consecutive steps', () => {
    const trigger = m('t', [{ type: 'text', text: 'task: plan' }], { role: 'user' });
    const rows = buildSessionRows({
      messages: [step('s1', 'todo_write'), step('s2', 'web_fetch'), m('q', [{ type: 'text', msgType: 'ask_user', text: 'Which?' }]), step('s3', 'file_io', 'step_failed')],
      trigger,
      triggerInHeader: false,
      sessionRunning: true,
    });
    expect(rows.map((r) => r.kind)).toEqual(['trigger', 'divider', 'activity', 'message', 'activity']);
    expect(rows[2]).toMatchObject({ count: 2, summary: 'Fetching URL', running: false, failed: false });
    expect(rows[4]).toMatchObject({ count: 1, failed: true, running: false });
  });

  it('shows an open last step as running, splits runs across days and never groups questions, answers or files', () => {
    const rows = buildSessionRows({
      messages: [
        step('a', 'web_fetch', 'step_end', { receivedAt: '2026-03-01T10:00:00Z' }),
        step('b', 'web_fetch', 'step_end', { receivedAt: '2026-03-03T10:00:00Z' }),
        m('c', [{ type: 'text', msgType: 'step_start', text: 'todo_write' }], { receivedAt: '2026-03-03T11:00:00Z' }),
      ],
      trigger: null,
      triggerInHeader: false,
      sessionRunning: true,
    });
    expect(rows.map((r) => (r.kind === 'activity' ? r.count : 0))).toEqual([1, 2]);
    expect(rows[1]).toMatchObject({ running: true });
    expect(isStepMessage(m('f', [{ type: 'file', fileName: 'a.md' }]))).toBe(false);
    expect(isStepMessage(m('ans', [{ type: 'text', msgType: 'step_update', text: 'x' }], { answersQuestionId: 'q' }))).toBe(false);
    expect(isStepMessage(m('u', [{ type: 'text', msgType: 'step_update', text: 'x' }], { role: 'user' }))).toBe(false);
  });
});
