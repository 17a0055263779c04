import { EMessageRole, type Message } from '@/lib/messages';
import { areMessagesClose, isGroupedAIMessage, isGroupedUserMessage } from './grouping';

// Local times, so the midnight case holds in any time zone the tests run in.
const at = (h: number, m: number, s: number, day = 10) => new Date(2026, 0, day, h, m, s).toISOString();
const user = (timestamp: string, extra: Partial<Message> = {}): Message => ({ id: timestamp, role: EMessageRole.User, userId: 'u1', content: [], timestamp, ...extra });
const agent = (timestamp: string): Message => ({ id: timestamp, role: EMessageRole.Assistant, content: [], timestamp });

describe('grouping', () => {
  it.each<[string, Message, Message, boolean]>([
    ['59 s apart', user(at(10, 0, 0)), user(at(10, 0, 59)), true],
    ['exactly 60 s apart', user(at(10, 0, 0)), user(at(10, 1, 0)), true],
    ['61 s apart', user(at(10, 0, 0)), user(at(10, 1, 1)), false],
    ['across local midnight', user(at(23, 59, 50)), user(at(0, 0, 10, 11)), false],
    ['listed out of time order, 30 s apart', user(at(10, 0, 30)), user(at(10, 0, 0)), true],
    ['another author', user(at(10, 0, 0), { userId: 'u2' }), user(at(10, 0, 5)), false],
    ['the previous from a scheduled task', user(at(10, 0, 0), { scheduledTaskId: 't' }), user(at(10, 0, 5)), false],
    ['this one sent via a webhook', user(at(10, 0, 0)), user(at(10, 0, 5), { sentVia: 'webhook' }), false],
    ['after an agent message', agent(at(10, 0, 0)), user(at(10, 0, 5)), false],
  ])('a user message %s: grouped %s', (_name, previous, message, expected) => {
    expect(isGroupedUserMessage(message, previous)).toBe(expected);
  });

  it.each<[string, Message, Message, boolean]>([
    ['59 s after an agent message', agent(at(10, 0, 0)), agent(at(10, 0, 59)), true],
    ['61 s after', agent(at(10, 0, 0)), agent(at(10, 1, 1)), false],
    ['across midnight', agent(at(23, 59, 59)), agent(at(0, 0, 1, 11)), false],
    ['after a user message', user(at(10, 0, 0)), agent(at(10, 0, 1)), false],
  ])('an agent message %s: grouped %s', (_name, previous, message, expected) => {
    expect(isGroupedAIMessage(message, previous)).toBe(expected);
  });

  it('reads the previous message from previousContext by default', () => {
    const message = { ...user(at(10, 0, 30)), previousContext: { role: EMessageRole.User, userId: 'u1', timestamp: at(10, 0, 0) } };
    expect(isGroupedUserMessage(message)).toBe(true);
    expect(isGroupedUserMessage(user(at(10, 0, 30)))).toBe(false);
  });

  it('is not close without a readable time', () => {
    expect(areMessagesClose('not a time', at(10, 0, 0))).toBe(false);
  });
});
