import { FetchError } from '@/lib/api';
import { EPlatform } from '@/lib/platform';

import { desktopDownloadsOf, getClientVersionPublic, getDesktopDownloads, primaryDesktopDownload } from './index';

const setFetch = (impl: (...args: unknown[]) => Promise<unknown>) => {
  const mock = jest.fn(impl);
  global.fetch = mock as unknown as typeof fetch;
  return mock;
};

describe('getClientVersionPublic', () => {
  it('resolves to the camelCased data', async () => {
    setFetch(async () => ({ status: 200, json: async () => ({ data: { min_supported_version: { windows: '1.2.3' }, update_links: { windows: { deep_link: 'a', web_link: 'b' } } } }) }));
    await expect(getClientVersionPublic()).resolves.toEqual({
      minSupportedVersion: { windows: '1.2.3' },
      updateLinks: { windows: { deepLink: 'a', webLink: 'b' } },
    });
  });

  it.each([
    ['a status outside 200-299', async () => ({ status: 503, json: async () => ({}) }), 'Failed to fetch client version: 503', 503, false],
    ['a network failure', async () => Promise.reject(new TypeError('Failed to fetch')), 'Failed to fetch client version', undefined, true],
    ['unreadable JSON', async () => ({ status: 200, json: async () => Promise.reject(new SyntaxError('bad')) }), 'Failed to fetch client version', undefined, true],
  ])('%s rejects with a FetchError', async (_label, impl, message, statusCode, isNetworkError) => {
    setFetch(impl as () => Promise<unknown>);
    const error = (await getClientVersionPublic().catch((e) => e)) as FetchError;
    expect(error).toBeInstanceOf(FetchError);
    expect({ message: error.message, statusCode: error.statusCode, isNetworkError: error.isNetworkError }).toEqual({ message, statusCode, isNetworkError });
  });

  it("the caller's abort passes through unchanged and the time-out is cleared", async () => {
    jest.useFakeTimers();
    const abort = new DOMException('Aborted', 'AbortError');
    setFetch((_url, init) => new Promise((_resolve, reject) => (init as RequestInit).signal!.addEventListener('abort', () => reject(abort))));
    const controller = new AbortController();
    const pending = getClientVersionPublic({ signal: controller.signal });
    controller.abort();
    await expect(pending).rejects.toBe(abort);
    expect(jest.getTimerCount()).toBe(0);
    jest.useRealTimers();
  });

  it('gives up after 30 s with a network FetchError', async () => {
    jest.useFakeTimers();
    setFetch((_url, init) => new Promise((_resolve, reject) => (init as RequestInit).signal!.addEventListener('abort', () => reject(new DOMException('t', 'TimeoutError')))));
    const pending = getClientVersionPublic().catch((e) => e);
    jest.advanceTimersByTime(29999);
    await Promise.resolve();
    jest.advanceTimersByTime(1);
    const error = await pending;
    expect(error).toMatchObject({ message: 'Failed to fetch client version', isNetworkError: true });
    jest.useRealTimers();
  });
});

describe('desktop downloads', () => {
  const manifest = {
    platforms: {
      'darwin-universal': { url: 'https://dl.test/Corvessa_1.2.3_universal.app.tar.gz' },
      'windows-x86_64': { url: 'https://dl.test/Corvessa_1.2.3_x64-setup.exe' },
    },
  };

  it('lists macOS as a .dmg, then Windows unchanged', () => {
    expect(desktopDownloadsOf(manifest)).toEqual([
      { platform: 'darwin-universal', label: 'macOS (Universal)', url: 'https://dl.test/Corvessa_1.2.3_universal.dmg' },
      { platform: 'windows-x86_64', label: 'Windows (64-bit)', url: 'https://dl.test/Corvessa_1.2.3_x64-setup.exe' },
    ]);
  });

  it.each([
    [EPlatform.MacOS, manifest, 'Download for macOS'],
    [EPlatform.Windows, manifest, 'Download for Windows'],
    [undefined, manifest, undefined],
    [EPlatform.MacOS, { platforms: { 'windows-x86_64': manifest.platforms['windows-x86_64'] } }, undefined],
  ])('primary download for %s', (os, m, label) => {
    expect(primaryDesktopDownload(desktopDownloadsOf(m), os)?.label).toBe(label);
  });

  it('a failed manifest fetch names its status', async () => {
    const mock = setFetch(async () => ({ status: 404, json: async () => ({}) }));
    await expect(getDesktopDownloads()).rejects.toThrow('Failed to fetch downloads: 404');
    expect(mock.mock.calls[0][0]).toBe('http://127.0.0.1:3000/corvessa/latest/latest.json');
  });
});
