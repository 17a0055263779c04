import { setTokenGetter } from '@/lib/api';

import {
  blockUnresolvedMarkdownImageUrls,
  fetchAuthenticatedImageObjectUrl,
  findInternalMarkdownImageUrls,
  isAllowedImageUrl,
  isAllowedLinkUrl,
  isInternalFsImageUrl,
  replaceMarkdownImageUrls,
  toAbsoluteApiUrl,
  TRANSPARENT_PIXEL_GIF,
} from './index';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

describe('link and image URLs', () => {
  it.each([
    ['https://a.com/x', true],
    ['http://a.com', true],
    ['mailto:a@b.c', true],
    ['tel:+123', true],
    ['/r/room1?panel=files', true],
    ['mention://u1?type=user', true],
    ['citation://open?url=https%3A%2F%2Fa.com', true],
    ['citation://memory?ref=s%3A1', true],
    ['javascript:alert(1)', false],
    ['JavaScript:alert(1)', false],
    ['java\tscript:alert(1)', false],
    [' javascript:alert(1)', false],
    ['data:text/html,x', false],
    ['vbscript:x', false],
    ['file:///etc/passwd', false],
    ['blob:https://a.com/1', false],
    ['//evil.com', false],
    ['/\t/evil.com', false],
    ['/\\evil.com', false],
    ['citation://open?url=javascript%3Aalert(1)', false],
    ['citation://open?url=%20javascript%3Aalert(1)', false],
    ['citation://javascript:alert(1)', false],
    ['https:', false],
  ])('link %j allowed: %s', (url, allowed) => {
    expect(isAllowedLinkUrl(url)).toBe(allowed);
  });

  it.each([
    ['https://a.com/i.png', true],
    ['blob:https://app.test/1', true],
    [TRANSPARENT_PIXEL_GIF, true],
    ['data:image/svg+xml,<svg onload=x>', false],
    ['javascript:x', false],
    ['/api/fs/x.png', false],
    ['file:///x.png', false],
  ])('image %j allowed: %s', (url, allowed) => {
    expect(isAllowedImageUrl(url, TRANSPARENT_PIXEL_GIF)).toBe(allowed);
  });
});

describe('internal images', () => {
  it.each([
    ['/api/fs/rooms/1/a.png', true],
    ['/api/v1/fs/a.png', true],
    ['/api/v2/fs/a.png', true],
    ['http://api.test/api/fs/a.png', true],
    ['/api/v3/fs/a.png', false],
    ['/api/files/a.png', false],
    ['//evil.com/api/fs/a.png', false],
    ['https://other.com/i.png', false],
  ])('%s is a file-system image: %s', (url, expected) => {
    expect(isInternalFsImageUrl(url)).toBe(expected);
  });

  it.each([
    ['/api/fs/a.png', 'http://api.test/api/fs/a.png'],
    ['http://localhost:8081/api/fs/a.png', 'http://api.test/api/fs/a.png'],
    ['https://other.com/api/fs/a.png', 'https://other.com/api/fs/a.png'],
  ])('toAbsoluteApiUrl(%s)', (url, expected) => {
    expect(toAbsoluteApiUrl(url)).toBe(expected);
  });

  it('finds, replaces and blocks only candidate images outside code', () => {
    const md = '![a](/api/fs/a.png) ![b](https://other.com/b.png) `![c](/api/fs/c.png)` ![d](/r/room1?attachmentId=att_1&amp;revisionId=2) ![a2](/api/fs/a.png)';
    expect(findInternalMarkdownImageUrls(md)).toEqual([
      { url: '/api/fs/a.png', kind: 'fs' },
      { url: '/r/room1?attachmentId=att_1&amp;revisionId=2', kind: 'attachment' },
    ]);
    const blocked = blockUnresolvedMarkdownImageUrls(md, new Map());
    expect(blocked).toBe(
      `![a](${TRANSPARENT_PIXEL_GIF}) ![b](https://other.com/b.png) \`![c](/api/fs/c.png)\` ![d](${TRANSPARENT_PIXEL_GIF}) ![a2](${TRANSPARENT_PIXEL_GIF})`,
    );
    const replaced = replaceMarkdownImageUrls(md, new Map([['/api/fs/a.png', 'blob:x'], ['/r/room1?attachmentId=att_1&amp;revisionId=2', '']]));
    expect(replaced).toBe('![a](blob:x) ![b](https://other.com/b.png) `![c](/api/fs/c.png)` [d](/r/room1?attachmentId=att_1&amp;revisionId=2) ![a2](blob:x)');
  });
});

describe('fetchAuthenticatedImageObjectUrl', () => {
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
  beforeEach(() => fetchMock.mockReset());

  const reply = (init: { status?: number; type?: string; url?: string; redirected?: boolean; body?: string }) => ({
    ok: (init.status ?? 200) < 300,
    status: init.status ?? 200,
    url: init.url ?? 'http://api.test/api/fs/a.png',
    redirected: init.redirected ?? false,
    headers: new Map([['content-type', init.type ?? 'image/png']]),
    blob: async () => new Blob([init.body ?? 'png']),
  });

  it('sends the token to the API origin only, refusing redirects', async () => {
    fetchMock.mockResolvedValue(reply({}));
    await expect(fetchAuthenticatedImageObjectUrl('/api/fs/a.png')).resolves.toBe('blob:made');
    const [url, init] = fetchMock.mock.calls[0];
    expect(url).toBe('http://api.test/api/fs/a.png');
    expect(init).toMatchObject({ method: 'GET', redirect: 'error', headers: { Authorization: 'Bearer secret-token' } });
  });

  it.each([
    ['another origin', 'https://other.com/api/fs/a.png', reply({}), 'Refusing to send credentials to a non-API origin'],
    ['a followed redirect', '/api/fs/a.png', reply({ redirected: true, url: 'https://evil.com/x' }), 'Refusing to send credentials to a non-API origin'],
    ['a failure status', '/api/fs/a.png', reply({ status: 404 }), 'Failed to load internal image: 404'],
    ['a reply that is no image', '/api/fs/a.png', reply({ type: 'text/html' }), 'Internal URL did not return an image: text/html'],
  ])('refuses %s', async (_name, url, response, message) => {
    fetchMock.mockResolvedValue(response);
    await expect(fetchAuthenticatedImageObjectUrl(url)).rejects.toThrow(message);
    if (url.startsWith('https://other.com')) expect(fetchMock).not.toHaveBeenCalled();
  });

  it('refuses a body over the byte limit', async () => {
    fetchMock.mockResolvedValue(reply({ body: 'x'.repeat(20) }));
    await expect(fetchAuthenticatedImageObjectUrl('/api/fs/a.png', { maxBytes: 10 })).rejects.toThrow('Internal image is too large: 20 bytes');
  });
});
