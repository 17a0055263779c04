import { setTokenGetter } from '@/lib/api';
import { queryClient } from '@/lib/query';

import { attachmentContentUrl, loadAttachmentImage, readAttachmentImageRecord, type AttachmentImageRecord } from './index';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

const fetchMock = jest.fn();
const realFetch = global.fetch;
beforeAll(() => {
  global.fetch = fetchMock as never;
  (URL as unknown as { createObjectURL: (b: Blob) => string }).createObjectURL = () => 'blob:made';
  setTokenGetter(async () => 'secret-token');
});
afterAll(() => {
  global.fetch = realFetch;
});
beforeEach(() => {
  fetchMock.mockReset();
  queryClient.clear();
});

const png = (url: string) => ({ ok: true, status: 200, url, redirected: false, headers: new Map([['content-type', 'image/png']]), blob: async () => new Blob(['png']) });

describe('loadAttachmentImage', () => {
  const image = (fields: AttachmentImageRecord): AttachmentImageRecord => ({ mimeType: 'image/png', binary: true, ...fields });

  it('fetches a content URL on the API with the token, refusing redirects', async () => {
    fetchMock.mockResolvedValue(png('http://api.test/api/v1/fs/room/read/a.png'));
    await expect(loadAttachmentImage(image({ contentUrl: '/api/v1/fs/room/read/a.png' }))).resolves.toEqual({ url: 'blob:made', owned: true });
    expect(fetchMock.mock.calls[0]).toEqual(['http://api.test/api/v1/fs/room/read/a.png', expect.objectContaining({ redirect: 'error', headers: expect.objectContaining({ Authorization: 'Bearer secret-token' }) })]);
  });

  it('uses a plain web address of another origin as it is, without fetching it', async () => {
    await expect(loadAttachmentImage(image({ signedUrl: 'https://cdn.test/a.png?sig=1', signedUrlExpiresAt: '2999-01-01T00:00:00Z' }))).resolves.toEqual({
      url: 'https://cdn.test/a.png?sig=1',
      owned: false,
    });
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each([
    ['an attachment that is not an image', image({ mimeType: 'application/pdf', contentUrl: 'https://cdn.test/a.pdf' }), 'Attachment is not an image'],
    ['an attachment that is not binary', image({ binary: false, contentUrl: 'https://cdn.test/a.png' }), 'Attachment is not an image'],
    ['a content URL with credentials', image({ contentUrl: 'https://user:pw@cdn.test/a.png' }), 'Attachment image has an invalid content URL'],
    ['a content URL of another scheme', image({ contentUrl: 'javascript:alert(1)' }), 'Attachment image has an invalid content URL'],
    ['no content URL', image({}), 'Attachment image has an invalid content URL'],
  ])('refuses %s', async (_name, record, message) => {
    await expect(loadAttachmentImage(record)).rejects.toThrow(message);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it('takes the signed URL while it is good, else the content URL', () => {
    const now = Date.parse('2026-01-01T12:00:00Z');
    const record = { signedUrl: 'https://cdn.test/s.png', contentUrl: '/api/fs/c.png' };
    expect(attachmentContentUrl({ ...record, signedUrlExpiresAt: '2026-01-01T12:00:01Z' }, now)).toBe('https://cdn.test/s.png');
    expect(attachmentContentUrl({ ...record, signedUrlExpiresAt: '2026-01-01T11:59:59Z' }, now)).toBe('/api/fs/c.png');
    expect(attachmentContentUrl({ ...record, signedUrlExpiresAt: 'soon', signedUrlFallbackAt: now - 1 }, now)).toBe('/api/fs/c.png');
    expect(attachmentContentUrl({ contentUrl: null })).toBe('');
  });
});

describe('readAttachmentImageRecord', () => {
  const reply = (body: unknown) => ({ ok: true, status: 200, headers: new Map(), text: async () => JSON.stringify(body) });

  it('reads the room attachment once under the attachments’ key, with its revision', async () => {
    fetchMock.mockImplementation(async () => reply({ mime_type: 'image/png', content_url: 'https://cdn.test/a.png' }));
    const ref = { roomId: 'room/1', attachmentId: 'att_1', revisionId: 'rev 2' };
    const [a, b] = await Promise.all([readAttachmentImageRecord(ref), readAttachmentImageRecord(ref)]);
    expect(a).toEqual({ mimeType: 'image/png', contentUrl: 'https://cdn.test/a.png' });
    expect(b).toBe(a);
    expect(fetchMock).toHaveBeenCalledTimes(1);
    expect(String(fetchMock.mock.calls[0][0])).toBe('http://api.test/api/v1/messages/room%2F1/attachments/att_1?revision=rev%202');
    expect(queryClient.getQueryData(['filesystem', 'rooms', 'room/1', 'attachment', 'att_1@rev 2', ''])).toBe(a);
  });

  it('reads through a view’s read source when one is given', async () => {
    const read = jest.fn(async () => ({ mimeType: 'image/gif', contentUrl: 'https://cdn.test/t.gif' }));
    await expect(readAttachmentImageRecord({ roomId: 'r', attachmentId: 'att_2' }, { key: 'task-7', read })).resolves.toMatchObject({ mimeType: 'image/gif' });
    expect(read).toHaveBeenCalledWith('att_2', undefined, expect.any(AbortSignal));
    expect(fetchMock).not.toHaveBeenCalled();
  });
});
