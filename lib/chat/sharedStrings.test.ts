import type { Message } from '@/lib/messages';

import { SHARED_STRINGS_MAX, shareRepeatedStrings, sharedString, sharedStringCount } from './sharedStrings';

const message = (over: Partial<Message>): Message => ({ id: 'm1', role: 'user', content: [{ type: 'text', text: 'hi' }], timestamp: '2026-01-01T00:00:00.000Z', ...over });

describe('shareRepeatedStrings', () => {
  it.each([
    ['author and room', { userId: 'u1', userName: 'Alex Rivera', userEmail: 'alex@northwind.studio', channelId: 'c1' }],
    ['thread fields', { threadRootId: 'root-1', threadRootUserId: 'u2' }],
    ['nulls and non-strings', { threadRootId: null, userName: undefined, workspaceId: 7 as unknown as string }],
  ])('leaves every value as it was: %s', (_name, fields) => {
    const messages = [message({ ...fields }), message({ id: 'm2', ...fields })];
    const before = messages.map((m) => ({ ...m }));
    shareRepeatedStrings(messages);
    expect(messages).toEqual(before);
    expect(Object.keys(messages[0])).toEqual(Object.keys(before[0]));
  });

  it('passes over frozen records and holes without throwing', () => {
    const frozen = Object.freeze(message({ userId: 'u-frozen' }));
    expect(() => shareRepeatedStrings([frozen, undefined as unknown as Message])).not.toThrow();
    expect(frozen.userId).toBe('u-frozen');
  });

  it('keeps its table bounded', () => {
    for (let i = 0; i <= SHARED_STRINGS_MAX + 10; i += 1) expect(sharedString(`value-${i}`)).toBe(`value-${i}`);
    expect(sharedStringCount()).toBeLessThanOrEqual(SHARED_STRINGS_MAX);
  });
});
