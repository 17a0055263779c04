import { renderHook, waitFor } from '@testing-library/react';

import { setTokenGetter } from '@/lib/api';
import { TRANSPARENT_PIXEL_GIF } from '@/lib/markdown';
import { queryClient } from '@/lib/query';

import { useAuthenticatedMarkdownImages } from './useAuthenticatedMarkdownImages';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));

const ATTACHMENT = 'https://app.test/r/room-1?attachmentId=att_1&amp;revisionId=3';
const FS = '/api/fs/room-1/read/chart.png';
let records: Record<string, unknown>;
let requests: { url: string; init: RequestInit }[];
let objectUrls: number;
const revoked: string[] = [];

beforeAll(() => {
  setTokenGetter(async () => 'secret-token');
  URL.createObjectURL = () => `blob:${(objectUrls += 1)}`;
  URL.revokeObjectURL = (url: string) => void revoked.push(url);
});

beforeEach(() => {
  queryClient.clear();
  objectUrls = 0;
  revoked.length = 0;
  requests = [];
  records = { att_1: { mime_type: 'image/png', binary: true, signed_url: 'https://cdn.test/att_1.png?sig=x', signed_url_expires_at: '2999-01-01T00:00:00Z' } };
  global.fetch = jest.fn(async (input: string, init: RequestInit) => {
    requests.push({ url: String(input), init });
    const url = new URL(String(input));
    const attachment = /\/attachments\/(\w+)$/.exec(url.pathname);
    if (attachment) return { ok: true, status: 200, headers: new Map(), text: async () => JSON.stringify(records[attachment[1]]) };
    return { ok: true, status: 200, url: String(input), redirected: false, headers: new Map([['content-type', 'image/png']]), blob: async () => new Blob(['png']) };
  }) as never;
});

const render = (markdown: string) => renderHook(({ md }) => useAuthenticatedMarkdownImages(md), { initialProps: { md: markdown } });

describe('useAuthenticatedMarkdownImages', () => {
  it('shows the placeholder until each image is ready; the token goes only to the API', async () => {
    const md = `![att](${ATTACHMENT}) ![fs](${FS}) ![web](https://other.test/p.png)`;
    const { result } = render(md);
    expect(result.current).toBe(`![att](${TRANSPARENT_PIXEL_GIF}) ![fs](${TRANSPARENT_PIXEL_GIF}) ![web](https://other.test/p.png)`);
    await waitFor(() => expect(result.current).toBe('![att](https://cdn.test/att_1.png?sig=x) ![fs](blob:1) ![web](https://other.test/p.png)'));

    expect(requests.map((r) => r.url).sort()).toEqual(['http://api.test/api/fs/room-1/read/chart.png', 'http://api.test/api/v1/messages/room-1/attachments/att_1?revision=3']);
    const image = requests.find((r) => r.url.endsWith('chart.png'))!;
    expect(image.init).toMatchObject({ redirect: 'error', headers: { Authorization: 'Bearer secret-token' } });
  });

  it('draws a failed attachment image as a link and keeps a failed file-system image', async () => {
    records.att_1 = { mime_type: 'application/pdf', binary: true, content_url: 'https://cdn.test/a.pdf' };
    global.fetch = jest.fn(async (input: string) =>
      String(input).includes('/attachments/')
        ? { ok: true, status: 200, headers: new Map(), text: async () => JSON.stringify(records.att_1) }
        : { ok: false, status: 404, url: String(input), redirected: false, headers: new Map([['content-type', 'text/plain']]) },
    ) as never;
    const { result } = render(`![att](${ATTACHMENT}) ![fs](${FS})`);
    await waitFor(() => expect(result.current).toBe(`[att](${ATTACHMENT}) ![fs](${FS})`));
  });

  it('releases an image the text no longer names, keeps the others loaded once, and aborts on unmount', async () => {
    const { result, rerender, unmount } = render(`![fs](${FS})`);
    await waitFor(() => expect(result.current).toBe('![fs](blob:1)'));
    rerender({ md: `![fs](${FS}) ![att](${ATTACHMENT})` });
    await waitFor(() => expect(result.current).toBe('![fs](blob:1) ![att](https://cdn.test/att_1.png?sig=x)'));
    expect(requests.filter((r) => r.url.endsWith('chart.png'))).toHaveLength(1);

    rerender({ md: `![att](${ATTACHMENT})` });
    expect(revoked).toEqual(['blob:1']);
    // Back again: loaded anew, never the released URL.
    rerender({ md: `![fs](${FS})` });
    expect(result.current).toBe(`![fs](${TRANSPARENT_PIXEL_GIF})`);
    await waitFor(() => expect(result.current).toBe('![fs](blob:2)'));

    let signal: AbortSignal | undefined;
    global.fetch = jest.fn((_input: string, init: RequestInit) => {
      signal = init.signal ?? undefined;
      return new Promise(() => {});
    }) as never;
    rerender({ md: `![fs](${FS}) ![other](/api/fs/room-1/read/other.png)` });
    await waitFor(() => expect(signal).toBeDefined());
    unmount();
    expect(signal!.aborted).toBe(true);
    expect(revoked).toEqual(['blob:1', 'blob:2']);
  });
});
