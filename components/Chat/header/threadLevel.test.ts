import type { Message } from '@/lib/messages';
import type { RepliesLayoutData } from '@/lib/rooms';

import { threadHasUnread, threadNotificationLevel } from './ThreadHeader';

const root = (membership?: Message['replyMembership']) => ({ id: 'root', role: 'user', content: [], replyMembership: membership }) as unknown as Message;
const layout = (threads: object[]) => ({ pages: [{ threads }], pageParams: [null] }) as unknown as RepliesLayoutData;

describe('how the user follows a thread', () => {
  test.each<[string, Message, RepliesLayoutData | undefined, string | undefined]>([
    ['the root says so', root({ notificationLevel: 'MUTED' }), layout([{ replyRootId: 'root', replyMembership: { notificationLevel: 'FOLLOWING' } }]), 'MUTED'],
    ['the followed list has its level', root(), layout([{ replyRootId: 'root', replyMembership: { notificationLevel: 'MUTED' } }]), 'MUTED'],
    ['listed without a level: followed', root(), layout([{ replyRootId: 'other' }, { replyRootId: 'root' }]), 'FOLLOWING'],
    ['not listed and not known', root(), layout([{ replyRootId: 'other' }]), undefined],
    ['no list loaded', root(), undefined, undefined],
  ])('%s', (_, message, data, expected) => {
    expect(threadNotificationLevel(message, data)).toBe(expected);
  });
});

describe('whether a thread has unread replies', () => {
  const id = (n: number) => `0190a000-${n.toString(16).padStart(4, '0')}-7000-8000-000000000000`;
  test.each<[string, string | null | undefined, string | undefined, boolean]>([
    ['read up to an older reply', id(2), id(5), true],
    ['read up to the newest reply', id(5), id(5), false],
    ['never read, with replies', null, id(5), true],
    ['not in the followed list: unknown', undefined, id(5), false],
    ['only the root shown', null, id(1), false],
    ['nothing shown yet', null, undefined, false],
  ])('%s', (_, lastRead, latest, expected) => {
    expect(threadHasUnread(lastRead, latest, id(1))).toBe(expected);
  });
});
