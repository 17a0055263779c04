import React from 'react';
import { renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { persistShouldDehydrateQuery } from '@/lib/query';

import { useAppDownloads, useDesktopDownloads } from './downloads';

const UA = {
  iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15',
  android: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36',
  mac: 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15',
  windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36',
  linux: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36',
};

const MANIFEST = { platforms: { 'darwin-universal': { url: 'https://dl.test/C.app.tar.gz' }, 'windows-x86_64': { url: 'https://dl.test/C-setup.exe' } } };

function serve(clientVersion: unknown, manifest: unknown = MANIFEST) {
  const mock = jest.fn(async (url: string) => ({
    status: 200,
    json: async () => (url.endsWith('/latest.json') ? manifest : { data: clientVersion }),
  }));
  global.fetch = mock as unknown as typeof fetch;
  return mock;
}

function hook<T>(use: () => T) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return renderHook(use, { wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider> });
}

const setUA = (ua: string) => Object.defineProperty(window.navigator, 'userAgent', { value: ua, configurable: true });
const links = { ios: { web_link: 'https://apps.test/ios' }, android: { web_link: 'https://play.test/android' } };

describe('useAppDownloads', () => {
  it.each([
    ['iPhone', UA.iphone, { label: 'Download on the App Store', url: 'https://apps.test/ios' }],
    ['Android', UA.android, { label: 'Get it on Google Play', url: 'https://play.test/android' }],
    ['macOS', UA.mac, { label: 'Download for macOS', url: 'https://dl.test/C.dmg' }],
    ['Windows', UA.windows, { label: 'Download for Windows', url: 'https://dl.test/C-setup.exe' }],
  ])('in a %s browser', async (_label, ua, expected) => {
    setUA(ua);
    serve({ update_links: links });
    const { result } = hook(useAppDownloads);
    await waitFor(() => expect(result.current.download).toMatchObject(expected));
  });

  it('an unknown desktop system gets nothing', async () => {
    setUA(UA.linux);
    const fetchMock = serve({ update_links: links });
    const { result } = hook(useAppDownloads);
    await expect(result.current.ensureDownload()).resolves.toBeNull();
    expect(result.current.download).toBeNull();
    expect(fetchMock.mock.calls.filter(([url]) => String(url).includes('client-version'))).toEqual([]);
  });

  it('a store link that is not https is not offered', async () => {
    setUA(UA.iphone);
    serve({ update_links: { ios: { web_link: 'javascript:alert(1)' } } });
    const { result } = hook(useAppDownloads);
    await expect(result.current.ensureDownload()).resolves.toBeNull();
    expect(result.current.download).toBeNull();
  });

  it('ensureDownload loads the client version first in a mobile browser, and gives null when it fails', async () => {
    setUA(UA.android);
    serve({ update_links: links });
    const { result } = hook(useAppDownloads);
    await expect(result.current.ensureDownload()).resolves.toEqual({ label: 'Get it on Google Play', url: 'https://play.test/android' });
    global.fetch = jest.fn(async () => ({ status: 500, json: async () => ({}) })) as unknown as typeof fetch;
    const other = hook(useAppDownloads);
    await expect(other.result.current.ensureDownload()).resolves.toBeNull();
  });
});

it('a macOS visitor gets no primary download from a manifest without a macOS entry', async () => {
  setUA(UA.mac);
  serve({}, { platforms: { 'windows-x86_64': MANIFEST.platforms['windows-x86_64'] } });
  const { result } = hook(() => useDesktopDownloads());
  await waitFor(() => expect(result.current.allDownloads).toHaveLength(1));
  expect(result.current.primaryDownload).toBeUndefined();
  expect(result.current.showDownloads).toBe(true);
});

// The public records are fetched again on every start: a signed-out page leaves nothing in the offline cache.
it('a fetched manifest is never saved with the offline cache', async () => {
  setUA(UA.windows);
  serve({});
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const { result } = renderHook(() => useDesktopDownloads(), { wrapper: ({ children }) => <QueryClientProvider client={client}>{children}</QueryClientProvider> });
  await waitFor(() => expect(result.current.primaryDownload?.url).toBe('https://dl.test/C-setup.exe'));
  expect(client.getQueryCache().getAll().map((query) => [query.queryKey, persistShouldDehydrateQuery(query)])).toEqual([[['client-info', 'desktop-download-links'], false]]);
});
