import { startLocalService, type LocalService } from '../server';
import { chatStreamKey } from '../chat/gateway';
import { SEEDED_PEOPLE, seededRoomId } from '../chat/seed';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';

// The service's drafts: revisions, both 409s with the service's draft in the body, a synced send closing the
// generation, and the list.

let service: LocalService;
let token: string;
const [ALEX] = SEEDED_PEOPLE;
const GENERAL = seededRoomId('general');
const sockets: GatewayClient[] = [];

beforeAll(async () => {
  service = await startLocalService({ port: 0, distDir: '/nonexistent', quiet: true });
});
afterAll(() => service.close());
beforeEach(async () => {
  await fetch(`${service.url}/__local/reset`, { method: 'POST' });
  token = await signInForAccessToken(service.url, ALEX.email);
});
afterEach(async () => {
  await Promise.all(sockets.splice(0).map((s) => s.close()));
});

const headers = () => ({ Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' });
const put = async (body: Record<string, unknown>, room = GENERAL) => {
  const res = await fetch(`${service.url}/api/v1/drafts/${room}`, { method: 'PUT', headers: headers(), body: JSON.stringify(body) });
  return { status: res.status, body: await res.json() };
};
const get = async (query = '', room = GENERAL) => {
  const res = await fetch(`${service.url}/api/v1/drafts/${room}${query}`, { headers: headers() });
  return { status: res.status, body: await res.json() };
};
const save = (message: string, base: number, extra: Record<string, unknown> = {}) => put({ operation: 'save', base_revision: base, message, attachments: [], ...extra });

describe('writing a draft', () => {
  test('a missing draft reads as 404; saves count revisions from 0', async () => {
    expect((await get()).status).toBe(404);
    expect(await save('one', 0)).toMatchObject({ status: 200, body: { draft: { message: 'one', revision: 1 } } });
    expect(await save('two', 1)).toMatchObject({ status: 200, body: { draft: { message: 'two', revision: 2 } } });
    expect((await get()).body.draft).toMatchObject({ message: 'two', revision: 2 });
  });

  test.each([
    ['a stale base revision', 0, 'DRAFT_CONFLICT'],
    ['a base revision from the future', 5, 'DRAFT_CONFLICT'],
  ])('%s is refused with the service draft', async (_name, base, code) => {
    await save('mine', 0);
    expect(await save('other', base)).toEqual({ status: 409, body: expect.objectContaining({ code, draft: expect.objectContaining({ message: 'mine', revision: 1 }) }) });
  });

  test('threads keep drafts of their own', async () => {
    await save('room', 0);
    await save('thread', 0, { reply_root_id: 'ROOT-1' });
    expect((await get('?reply_root_id=root-1')).body.draft.message).toBe('thread');
    expect((await get()).body.draft.message).toBe('room');
  });

  test('a synced send closes the generation: older bases are closed, the new revision writes', async () => {
    await save('hello', 0);
    const socket = await openGateway(service.url, token);
    sockets.push(socket);
    const key = chatStreamKey(GENERAL);
    socket.send('subscribe', { stream_key: key });
    socket.command(key, 'send_message', { message: 'hello', original_message_id: 'm-1', file_paths: [], draft_sync_enabled: true, draft_revision: 1 });
    await socket.until((c) => c.events(key).find((e) => e.event === 'new_message' && e.original_message_id === 'm-1'), 'the send');
    const after = await get();
    expect(after.body.draft).toMatchObject({ message: '', revision: 2 });
    expect(await save('late', 1)).toMatchObject({ status: 409, body: { code: 'DRAFT_GENERATION_CLOSED', draft: { revision: 2 } } });
    expect(await save('next', 2)).toMatchObject({ status: 200, body: { draft: { message: 'next', revision: 3 } } });
  });

  test('a send without draft sync leaves the draft', async () => {
    await save('kept', 0);
    const socket = await openGateway(service.url, token);
    sockets.push(socket);
    const key = chatStreamKey(GENERAL);
    socket.send('subscribe', { stream_key: key });
    socket.command(key, 'send_message', { message: 'kept', original_message_id: 'm-2', file_paths: [], draft_sync_enabled: false });
    await socket.until((c) => c.events(key).find((e) => e.event === 'new_message' && e.original_message_id === 'm-2'), 'the send');
    expect((await get()).body.draft).toMatchObject({ message: 'kept', revision: 1 });
  });

  test('clear empties the draft and drops it from the list', async () => {
    await save('a', 0);
    expect((await (await fetch(`${service.url}/api/v1/drafts`, { headers: headers() })).json()).drafts).toHaveLength(1);
    expect(await put({ operation: 'clear', base_revision: 1, generation_revision: 1, message: '', attachments: [] })).toMatchObject({ status: 200, body: { draft: { message: '' } } });
    expect((await (await fetch(`${service.url}/api/v1/drafts`, { headers: headers() })).json()).drafts).toEqual([]);
  });

  test('forced refusals act as another device and are recorded', async () => {
    await save('a', 0);
    await fetch(`${service.url}/__local/drafts/force`, { method: 'POST', body: JSON.stringify({ code: 'DRAFT_CONFLICT' }) });
    expect(await save('b', 1)).toMatchObject({ status: 409, body: { code: 'DRAFT_CONFLICT', draft: { message: 'a', revision: 2 } } });
    expect(await save('b', 2)).toMatchObject({ status: 200, body: { draft: { revision: 3 } } });
    const puts = (await (await fetch(`${service.url}/__local/drafts/puts`)).json()).puts;
    expect(puts.map((p: { status: number; body: { base_revision: number } }) => [p.status, p.body.base_revision])).toEqual([[200, 0], [409, 1], [200, 2]]);
  });

  test('a room the person is not in is refused', async () => {
    expect((await save('x', 0, {}).then(() => put({ operation: 'save', base_revision: 0, message: 'x' }, 'no-such-room'))).status).toBe(404);
  });
});
