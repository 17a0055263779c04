import { startLocalService, type LocalService } from '../server';
import { openGateway, type GatewayClient } from '../testing/gatewayClient';
import { signInForAccessToken } from '../testing/signIn';

import { normalizeRoomPath } from './fileRoutes';
import { chatStreamKey } from './gateway';
import { parseMultipart } from './multipart';
import { SEEDED_PEOPLE, seededRoomId } from './seed';

// What the composer needs of the service: uploads into a room's files, sends that carry their paths (recorded for
// tests), and edits that keep, add and drop files or are refused on request.

let service: LocalService;
let token: string;
const [ALEX] = SEEDED_PEOPLE;
const GENERAL = seededRoomId('general');
const KEY = chatStreamKey(GENERAL);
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

const auth = () => ({ Authorization: `Bearer ${token}` });

function upload(files: [string, string][], uploadPath?: string, roomId = GENERAL) {
  const form = new FormData();
  for (const [name, body] of files) form.append('files', new Blob([body], { type: 'text/plain' }), name);
  if (uploadPath !== undefined) form.append('upload_path', uploadPath);
  return fetch(`${service.url}/api/v1/fs/${roomId}/upload_folder`, { method: 'POST', headers: auth(), body: form });
}

async function storedMessages(): Promise<Record<string, any>[]> {
  return (await (await fetch(`${service.url}/__local/chat/rooms/${GENERAL}/messages`)).json()).messages;
}

async function sendAndWait(args: Record<string, unknown>): Promise<Record<string, any>> {
  const socket = await openGateway(service.url, token);
  sockets.push(socket);
  socket.send('subscribe', { stream_key: KEY });
  socket.command(KEY, 'send_message', args);
  return socket.until((c) => c.events(KEY).find((e) => e.event === 'new_message' && e.original_message_id === args.original_message_id), 'the stored send');
}

describe('uploads into a room', () => {
  test('stored files are served back by read, under the upload folder', async () => {
    const res = await upload([['notes.txt', 'hello'], ['sub/deep.txt', 'deep']], 'Uploads/.attachments/f1');
    expect(res.status).toBe(200);
    expect((await res.json()).uploaded_files).toEqual([
      { filename: 'notes.txt', path: 'Uploads/.attachments/f1/notes.txt', size: 5, type: 'file' },
      { filename: 'deep.txt', path: 'Uploads/.attachments/f1/sub/deep.txt', size: 4, type: 'file' },
    ]);
    const read = await fetch(`${service.url}/api/v1/fs/${GENERAL}/read/Uploads/.attachments/f1/notes.txt`, { headers: auth() });
    expect(read.status).toBe(200);
    expect(await read.text()).toBe('hello');
  });

  test.each([
    ['climbing segments', '../../etc/passwd', 'x/y', 'x/y/etc/passwd'],
    ['backslashes and dots', '..\\..\\a\\.\\b.txt', '', 'a/b.txt'],
    ['an encoded folder', 'c.txt', '%2Fdocs/../notes', 'docs/notes/c.txt'],
    ['NUL characters', 'n\u0000ul.txt', 'f', 'f/nul.txt'],
  ])('%s never leave the room tree', async (_, name, folder, expected) => {
    const res = await upload([[name, 'x']], folder);
    expect((await res.json()).uploaded_files[0].path).toBe(expected);
  });

  test.each([
    ['no token', {}, 401],
    ['a room the user is not in', 'newcomer', 403],
  ] as const)('%s is refused', async (_, who, status) => {
    const form = new FormData();
    form.append('files', new Blob(['x']), 'a.txt');
    const headers = who === 'newcomer' ? { Authorization: `Bearer ${await signInForAccessToken(service.url, 'newcomer@northwind.studio')}` } : who;
    const res = await fetch(`${service.url}/api/v1/fs/${seededRoomId('design')}/upload_folder`, { method: 'POST', headers, body: form });
    expect(res.status).toBe(status);
  });

  test('a body without files is a bad request', async () => {
    const form = new FormData();
    form.append('upload_path', 'x');
    const res = await fetch(`${service.url}/api/v1/fs/${GENERAL}/upload_folder`, { method: 'POST', headers: auth(), body: form });
    expect(res.status).toBe(400);
  });
});

describe('sends with files, recorded', () => {
  test('the send stores a file item per path, and its arguments are recorded as sent', async () => {
    const args = { message: 'see attached', original_message_id: 'c-1', send_request_id: 'c-1', file_paths: ['/Uploads/.attachments/f1/notes.txt'], enable_connectors: true, timezone: 'Europe/Berlin' };
    const event = await sendAndWait(args);
    expect(event.content).toEqual([
      { type: 'text', text: 'see attached', stream_index: 0 },
      { type: 'file', attachment_id: 'Uploads/.attachments/f1/notes.txt', storage_path: 'Uploads/.attachments/f1/notes.txt', file_name: 'notes.txt', stream_index: 0 },
    ]);
    const sends = (await (await fetch(`${service.url}/__local/chat/gateway/sends`)).json()).sends;
    expect(sends).toEqual([{ room_id: GENERAL, user_id: ALEX.userId, stream_key: KEY, args }]);
    await fetch(`${service.url}/__local/chat/gateway/sends`, { method: 'DELETE' });
    expect((await (await fetch(`${service.url}/__local/chat/gateway/sends`)).json()).sends).toEqual([]);
  });
});

describe('message length', () => {
  test('a message as long as the composer allows is stored; one character more is refused', async () => {
    const stored = await sendAndWait({ message: 'a'.repeat(64000), original_message_id: 'long-1', send_request_id: 'long-1' });
    expect(stored.content[0].text).toHaveLength(64000);
    const socket = sockets[0];
    socket.command(KEY, 'send_message', { message: 'a'.repeat(64001), original_message_id: 'long-2', send_request_id: 'long-2' });
    const error = await socket.until((c) => c.received.find((m) => m.type === 'error' && JSON.stringify(m).includes('long-2')), 'the refusal');
    expect(JSON.stringify(error)).toContain('invalid_command');
  });
});

describe('edits', () => {
  const patch = (id: string, body: unknown) =>
    fetch(`${service.url}/api/v1/messages/${GENERAL}/edit/${id}`, { method: 'PATCH', headers: { ...auth(), 'Content-Type': 'application/json' }, body: JSON.stringify(body) });

  test.each([
    ['keeps the files when no list is given', {}, ['a.txt', 'b.txt']],
    ['keeps those named and adds new ones', { existing_attachments: [{ storage_path: 'a.txt' }], file_paths: ['/c.txt'] }, ['a.txt', 'c.txt']],
    ['drops every file for an empty list', { existing_attachments: [], file_paths: [] }, []],
  ])('an edit %s', async (_, extra, files) => {
    const sent = await sendAndWait({ message: 'v1', original_message_id: 'e-1', send_request_id: 'e-1', file_paths: ['a.txt', 'b.txt'] });
    expect((await patch(sent.id, { message_text: 'v2', ...extra })).status).toBe(204);
    const message = (await storedMessages()).find((m) => m.id === sent.id)!;
    expect(message.content[0].text).toBe('v2');
    expect(message.content.slice(1).map((item: any) => item.storage_path)).toEqual(files);
    expect(message.edited_at).toEqual(expect.any(String));
  });

  test('a refused edit answers with the error and changes nothing; the switch runs out', async () => {
    const sent = await sendAndWait({ message: 'v1', original_message_id: 'e-2', send_request_id: 'e-2' });
    await fetch(`${service.url}/__local/chat/edits/refuse`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ error: 'Too late to edit <b>this</b>' }) });
    const refused = await patch(sent.id, { message_text: 'v2' });
    expect(refused.status).toBe(403);
    expect((await refused.json()).error).toBe('Too late to edit <b>this</b>');
    expect((await storedMessages()).find((m) => m.id === sent.id)!.content[0].text).toBe('v1');
    expect((await patch(sent.id, { message_text: 'v3' })).status).toBe(204);
  });
});

describe('helpers', () => {
  test.each([
    ['a/./b', 'a/b'],
    ['a\\b', 'a/b'],
    ['%2Fdocs/../notes', 'docs/notes'],
    ['  /x//y/ ', 'x/y'],
  ])('normalizeRoomPath(%j) = %j', (input, expected) => {
    expect(normalizeRoomPath(input)).toBe(expected);
  });

  test('multipart parts keep their bytes, names and types; a body without a boundary is refused', () => {
    const body = Buffer.from('--XY\r\nContent-Disposition: form-data; name="files"; filename="a b.txt"\r\nContent-Type: text/plain\r\n\r\nline1\r\nline2\r\n--XY\r\nContent-Disposition: form-data; name="upload_path"\r\n\r\nUploads\r\n--XY--\r\n');
    expect(parseMultipart(body, 'multipart/form-data; boundary=XY')).toEqual([
      { name: 'files', filename: 'a b.txt', contentType: 'text/plain', body: Buffer.from('line1\r\nline2') },
      { name: 'upload_path', filename: undefined, contentType: undefined, body: Buffer.from('Uploads') },
    ]);
    expect(() => parseMultipart(body, 'application/json')).toThrow('Expected a multipart/form-data body');
  });
});
