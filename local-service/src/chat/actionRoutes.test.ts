import { startLocalService, type LocalService } from '../server';
import { chatClient, type ChatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';

import { mayDeleteMessage } from './actionRoutes';
import type { ChatMessage } from './model';
import { SEEDED_PEOPLE, seededRoomId } from './seed';

const [ALEX, PRIYA, JONAS] = SEEDED_PEOPLE;

describe('mayDeleteMessage', () => {
  const message = (extra: Partial<ChatMessage>): ChatMessage =>
    ({ id: 'm', roomId: 'r', role: 'user', userId: 'me', threadRootId: null, isDeleted: false, content: [], reactions: new Map(), ...extra }) as ChatMessage;
  const roots = new Map([
    ['my-root', message({ id: 'my-root', userId: 'me' })],
    ['their-root', message({ id: 'their-root', userId: 'them' })],
  ]);
  const store = (role: 'OWNER' | 'ADMIN' | 'MEMBER' | null) => ({ isMember: () => role !== null, canManage: () => role === 'OWNER' || role === 'ADMIN' });

  test.each<[string, 'OWNER' | 'ADMIN' | 'MEMBER' | null, Partial<ChatMessage>, boolean]>([
    ['a member, their own message', 'MEMBER', { userId: 'me' }, true],
    ['a member, another person’s message', 'MEMBER', { userId: 'them' }, false],
    ['an admin, another person’s message', 'ADMIN', { userId: 'them' }, true],
    ['an owner, an agent answer', 'OWNER', { role: 'assistant', userId: 'agent' }, true],
    ['a member, an agent answer in their thread', 'MEMBER', { role: 'assistant', userId: 'agent', threadRootId: 'my-root' }, true],
    ['a member, an agent answer in another’s thread', 'MEMBER', { role: 'assistant', userId: 'agent', threadRootId: 'their-root' }, false],
    ['a member, an agent answer in the room', 'MEMBER', { role: 'assistant', userId: 'agent' }, false],
    ['someone who left, their own message', null, { userId: 'me' }, false],
  ])('%s: %s', (_name, role, extra, expected) => {
    expect(mayDeleteMessage(store(role), { messages: roots }, message(extra), 'me')).toBe(expected);
  });
});

describe('message action routes', () => {
  let service: LocalService;
  const as = async (email: string) => chatClient(service.url, await signInForAccessToken(service.url, email));
  const LAUNCH = () => seededRoomId('launch-plan');
  let alex: ChatClient;
  let priya: ChatClient;

  beforeAll(async () => {
    service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
  });
  afterAll(() => service.close());
  beforeEach(async () => {
    await fetch(`${service.url}/__local/reset`, { method: 'POST' });
    alex = await as(ALEX.email);
    priya = await as(PRIYA.email);
  });

  const jonasMessage = async () => {
    const { body } = await alex.get(`/messages/${LAUNCH()}/history?limit=50&direction=before&replies_view=false`);
    return (body.conversation.messages as { id: string; user_id: string }[]).find((m) => m.user_id === JONAS.userId)!;
  };

  test('an admin may delete a colleague’s message, a member is refused by the endpoint and by the delete', async () => {
    const target = await jonasMessage();
    expect((await priya.get(`/messages/${LAUNCH()}/messages/${target.id}/permissions`)).body).toEqual({ can_edit: false, can_delete: false });
    expect((await priya.delete(`/messages/${LAUNCH()}/delete?message_id=${target.id}`)).status).toBe(403);
    expect((await alex.get(`/messages/${LAUNCH()}/messages/${target.id}/permissions`)).body).toEqual({ can_edit: false, can_delete: true });
    expect((await alex.delete(`/messages/${LAUNCH()}/delete?message_id=${target.id}`)).status).toBe(204);
    expect((await alex.get(`/messages/${LAUNCH()}/${target.id}`)).status).toBe(404);
  });

  test('each feedback request is stored once and can be read back', async () => {
    const target = await jonasMessage();
    expect((await alex.put(`/messages/${LAUNCH()}/${target.id}/feedback`, { rating: 'bad', issue_type: 'memory', details: ' forgot the date ' })).status).toBe(204);
    expect((await alex.put(`/messages/${LAUNCH()}/${target.id}/feedback`, { rating: 'good', issue_type: 'bug' })).status).toBe(400);
    const { feedback } = await (await fetch(`${service.url}/__local/chat/feedback`)).json();
    expect(feedback).toEqual([{ room_id: LAUNCH(), message_id: target.id, user_id: ALEX.userId, rating: 'bad', issue_type: 'memory', details: 'forgot the date' }]);
  });

  test('reply-notification writes fail as often as asked, then succeed again', async () => {
    const { body } = await alex.get(`/messages/${seededRoomId('design')}/history?limit=50&direction=before&replies_view=true`);
    const root = (body.conversation.messages as { id: string; reply_metadata?: unknown }[]).find((m) => m.reply_metadata)!;
    const fail = (count: number) => fetch(`${service.url}/__local/chat/reply-notification/fail`, { method: 'POST', body: JSON.stringify({ count }) });
    expect((await fail(1)).status).toBe(200);
    const path = `/channels/${seededRoomId('design')}/replies/${root.id}/notification`;
    expect((await alex.patch(path, { notification_level: 'MUTED' })).status).toBe(500);
    expect((await alex.patch(path, { notification_level: 'MUTED' })).status).toBe(204);
    expect((await fail(-1)).status).toBe(400);
  });
});
