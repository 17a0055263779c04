import type { Message } from '@/lib/messages';
import type { RepliesLayoutData } from '@/lib/rooms';

import { threadNotificationLevel } from './ThreadHeader';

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
