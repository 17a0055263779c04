import { EMessageCategory } from '@/lib/messages';

import { buildResponseSlot, buildSlotContent, type StreamItem } from './responseSlot';

describe('buildSlotContent', () => {
  it.each<[string, StreamItem, Record<string, unknown>]>([
    ['a code item', { code: 'x = 1', language: 'py', isComplete: true }, { type: 'code', code: 'x = 1', language: 'py', isComplete: true }],
    ['a code result', { outcome: 'ok', output: '1' }, { type: 'code_result', outcome: 'ok', output: '1' }],
    ['a tool use', { msgType: 'tool_use', name: 'search', argsSummary: 'cats' }, { type: 'text', text: 'search: cats', msgType: 'tool_use' }],
    ['a tool use without summary', { msgType: 'tool_use', name: 'search' }, { text: 'search' }],
    ['a tool result', { msgType: 'tool_result', name: 'search', resultSummary: '3 hits' }, { text: 'search: 3 hits' }],
    ['a failed tool result', { msgType: 'tool_result', name: 'search', resultSummary: 'down', isError: true }, { text: 'search: Error \u2014 down' }],
    [
      'todos',
      { todos: [{ status: 'completed', content: 'a' }, { status: 'in_progress', content: 'b' }, { status: 'pending', content: 'c' }] },
      { text: '[x] ~~a~~\n[>] b\n[ ] c' },
    ],
    ['an empty plan', { todos: [] }, { text: 'Plan updated' }],
    [
      'an ask_user form',
      { msgType: 'askUser', question_id: 'q1', options: ['y'], custom_mcp_approval: true },
      { type: 'text', msgType: 'ask_user', text: '', questionId: 'q1', options: ['y'], customMcpApproval: true },
    ],
    ['plain text keeps its flags', { content: 'Hi', msgType: 'answer', hasSteps: true }, { type: 'text', text: 'Hi', msgType: 'answer', hasSteps: true }],
  ])('%s', (_name, item, expected) => {
    const [built] = buildSlotContent([{ content: 'first' }, item]).slice(1);
    expect(built).toMatchObject({ ...expected, streamIndex: 1 });
  });

  it('keeps the first timestamp of a slot until the session generation changes', () => {
    const session = (generation: number) => ({ version: 1, workspaceId: 'w', sessionId: 's', generation, outputCursor: 0 });
    const first = buildResponseSlot({ triggeringMessageId: 't', category: EMessageCategory.Response, agentSession: session(1), now: new Date(1000) });
    const again = buildResponseSlot({ triggeringMessageId: 't', category: EMessageCategory.Response, agentSession: session(1), now: new Date(5000) }, first);
    const newer = buildResponseSlot({ triggeringMessageId: 't', category: EMessageCategory.Response, agentSession: session(2), now: new Date(9000) }, again);
    expect(first.id).toBe('t_response_slot');
    expect(again.timestamp).toBe(first.timestamp);
    expect(newer.timestamp).not.toBe(first.timestamp);
  });
});
