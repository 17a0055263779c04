import { startLocalService, type LocalService } from '../server';
import { chatClient } from '../testing/chatClient';
import { signInForAccessToken } from '../testing/signIn';

import { seededRoomId, SEEDED_PEOPLE, SIGNED_IN_EMAIL } from './seed';

let service: LocalService;

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
});

const reads = async () => ((await (await fetch(`${service.url}/__local/chat/notification-reads`)).json()) as { calls: { user_id: string; channel_id: string | null }[] }).calls;

describe('marking notifications read', () => {
  test('one room or all of them, recorded per person', async () => {
    const alex = chatClient(service.url, await signInForAccessToken(service.url, SIGNED_IN_EMAIL));
    const general = seededRoomId('general');
    expect((await alex.patch(`/notifications/mark_all_read?channel_id=${general.toUpperCase()}`)).status).toBe(200);
    expect((await alex.patch('/notifications/mark_all_read')).status).toBe(200);
    expect((await reads()).map((c) => [c.user_id, c.channel_id])).toEqual([
      [SEEDED_PEOPLE[0].userId, general],
      [SEEDED_PEOPLE[0].userId, null],
    ]);
  });

  test('needs a signed-in person', async () => {
    const reply = await fetch(`${service.url}/api/v1/notifications/mark_all_read`, { method: 'PATCH' });
    expect(reply.status).toBe(401);
    expect(await reads()).toEqual([]);
  });
});
