import { localServiceFixture } from '../testing/service';
import type { RequestRecord } from '../state';

import { PIXEL_PNG } from './fileRoutes';
import { seededRoomId } from './seed';

const GENERAL = seededRoomId('general');
const PIXEL = 'images/pixel.png';

const local = localServiceFixture();

const get = (path: string, headers: Record<string, string> = {}) => fetch(`${local.url}${path}`, { headers, redirect: 'manual' });

async function requestLog(): Promise<RequestRecord[]> {
  return (await (await fetch(`${local.url}/__local/requests`)).json()).requests;
}

describe('room file reads', () => {
  test.each([
    ['unversioned read', `/api/fs/${GENERAL}/read/${PIXEL}`],
    ['versioned read', `/api/v1/fs/${GENERAL}/read/${PIXEL}`],
    ['raw download', `/api/v2/fs/${GENERAL}/download/data/${PIXEL}`],
    ['percent-encoded segments', `/api/v1/fs/${GENERAL}/read/images/${encodeURIComponent('pixel.png')}`],
  ])('%s serves the stored PNG to a member', async (_, path) => {
    const res = await get(path, { Authorization: `Bearer ${local.token}` });
    expect(res.status).toBe(200);
    expect(res.headers.get('content-type')).toBe('image/png');
    expect(Buffer.from(await res.arrayBuffer())).toEqual(PIXEL_PNG);
  });

  test.each([
    ['no token', `/api/v1/fs/${GENERAL}/read/${PIXEL}`, {}, 401],
    ['a forged token', `/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Authorization: 'Bearer not-a-token' }, 401],
    ['a cookie alone', `/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Cookie: 'session=x' }, 401],
    ['a missing file', `/api/v1/fs/${GENERAL}/read/images/other.png`, 'token', 404],
    ['a private room of others', `/api/v1/fs/${seededRoomId('launch-plan')}/read/${PIXEL}`, 'token', 404],
  ] as const)('%s is refused', async (_, path, headers, status) => {
    const res = await get(path, headers === 'token' ? { Authorization: `Bearer ${local.token}` } : headers);
    expect(res.status).toBe(status);
    expect(res.headers.get('content-type')).not.toBe('image/png');
  });

  test('a file told to redirect answers 302 to its location, until reset', async () => {
    const location = 'http://127.0.0.1:9/elsewhere.png';
    const set = await fetch(`${local.url}/__local/fs/redirect`, { method: 'POST', body: JSON.stringify({ room_id: GENERAL, path: PIXEL, location }) });
    expect(set.status).toBe(200);
    const res = await get(`/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Authorization: `Bearer ${local.token}` });
    expect(res.status).toBe(302);
    expect(res.headers.get('location')).toBe(location);
    await local.reset();
    expect((await get(`/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Authorization: `Bearer ${local.token}` })).status).toBe(200);
  });

  test.each([
    [{ room_id: GENERAL, path: 'images/none.png', location: 'http://x.test/' }],
    [{ room_id: GENERAL, path: PIXEL, location: 'javascript:alert(1)' }],
    [{ path: PIXEL, location: 'http://x.test/' }],
  ])('a redirect control with bad input is refused: %j', async (body) => {
    const res = await fetch(`${local.url}/__local/fs/redirect`, { method: 'POST', body: JSON.stringify(body) });
    expect(res.status).toBe(400);
  });
});

describe('request log credentials', () => {
  test('each request records whether it carried a bearer token or cookies, never the token', async () => {
    await fetch(`${local.url}/__local/requests`, { method: 'DELETE' });
    await get(`/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Authorization: `Bearer ${local.token}` });
    await get(`/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Cookie: 'a=b' });
    await get(`/api/v1/fs/${GENERAL}/read/${PIXEL}`, { Authorization: 'Basic eDp5' });
    const log = await requestLog();
    expect(log.map(({ auth, cookies, status }) => ({ auth, cookies, status }))).toEqual([
      { auth: 'bearer', cookies: false, status: 200 },
      { auth: 'none', cookies: true, status: 401 },
      { auth: 'other', cookies: false, status: 401 },
    ]);
    const text = JSON.stringify(log);
    expect(text).not.toContain(local.token);
    expect(text).not.toContain('eDp5');
  });
});

describe('room file checks, listings and deletion', () => {
  const call = (method: string, path: string, body?: unknown) =>
    fetch(`${local.url}/api/v1/fs/${GENERAL}/${path}`, {
      method,
      headers: { Authorization: `Bearer ${local.token}`, 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });

  test('check_files answers each asked path; list_dir gives a folder its files and sub-folders; delete removes them', async () => {
    const check = await call('POST', 'check_files', { paths: [PIXEL, 'images/none.png', '/images/chart.png'] });
    expect(await check.json()).toEqual({ files: { [PIXEL]: true, 'images/none.png': false, '/images/chart.png': true } });

    expect((await (await call('GET', 'list_dir')).json()).files).toEqual([{ name: 'images', path: 'images', type: 'folder' }]);
    const inside = (await (await call('GET', 'list_dir/images')).json()).files.map((f: { path: string; type: string }) => [f.path, f.type]);
    expect(inside).toEqual([
      ['images/chart.png', 'file'],
      ['images/pixel.png', 'file'],
    ]);

    expect(await (await call('DELETE', 'delete', { file_paths: [PIXEL] })).json()).toEqual({ deleted: 1 });
    expect((await (await call('POST', 'check_files', { paths: [PIXEL] })).json()).files).toEqual({ [PIXEL]: false });
    await call('DELETE', 'delete', { file_paths: ['images'] });
    expect((await call('GET', 'list_dir/images')).status).toBe(404);
    await local.reset();
  });

  test.each([
    ['no paths list', 'POST', 'check_files', { paths: 'x' }, 400],
    ['a path that is not text', 'POST', 'check_files', { paths: [1] }, 400],
    ['delete without a list', 'DELETE', 'delete', {}, 400],
  ])('%s is refused', async (_, method, path, body, status) => {
    expect((await call(method, path, body)).status).toBe(status);
  });

  test('a room that does not exist is not checked', async () => {
    const res = await fetch(`${local.url}/api/v1/fs/no-such-room/check_files`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${local.token}` },
      body: JSON.stringify({ paths: [PIXEL] }),
    });
    expect(res.status).toBe(404);
  });
});
