import { localServiceFixture } from '../testing/service';
import { SEEDED_PEOPLE } from '../chat/seed';

import { PUSH_TOKEN_PATH } from '.';

const local = localServiceFixture();

const call = (method: string, body: unknown, auth = local.token) =>
  fetch(`${local.url}${PUSH_TOKEN_PATH}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(auth ? { Authorization: `Bearer ${auth}` } : {}) },
    body: JSON.stringify(body),
  });

const myUserId = async () => SEEDED_PEOPLE[0].userId;

const registered = async (userId: string) => (await (await fetch(`${local.url}/__local/push/tokens?user_id=${userId}`)).json()).tokens as { push_token: string; device_platform: string }[];

test('a token is registered once however often it is sent, and removed by DELETE', async () => {
  const userId = await myUserId();
  expect((await call('PUT', { push_token: 'tok-1', device_platform: 'WEB' })).status).toBe(200);
  expect((await call('PUT', { push_token: 'tok-1', device_platform: 'WEB' })).status).toBe(200);
  expect(await registered(userId)).toEqual([expect.objectContaining({ push_token: 'tok-1', device_platform: 'WEB' })]);
  expect((await call('DELETE', { push_token: 'tok-1' })).status).toBe(200);
  expect(await registered(userId)).toEqual([]);
});

test.each([
  ['no token', 'PUT', { device_platform: 'WEB' }, 400],
  ['an empty token', 'PUT', { push_token: ' ', device_platform: 'WEB' }, 400],
  ['an unknown platform', 'PUT', { push_token: 't', device_platform: 'PALM' }, 400],
  ['a body that is not an object', 'PUT', ['t', 'WEB'], 400],
  ['a delete without token', 'DELETE', {}, 400],
])('%s is refused', async (_name, method, body, status) => {
  expect((await call(method, body)).status).toBe(status);
});

test('without a signed-in person nothing is registered', async () => {
  expect((await call('PUT', { push_token: 't', device_platform: 'WEB' }, '')).status).toBe(401);
});
