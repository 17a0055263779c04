import { queryClient } from '@/lib/query';

import { EmojiQueryKeys } from './keys';
import { WORKSPACE_EMOJI_REFETCH_MS, emojiImagesByShortcode, requestUnknownShortcodes, resetEmojiLoadTimesForTests } from './queries';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

describe('the workspace emoji catalogue', () => {
  let calls: string[] = [];
  let fail = false;
  beforeEach(() => {
    calls = [];
    fail = false;
    resetEmojiLoadTimesForTests();
    queryClient.clear();
    (globalThis as { fetch: unknown }).fetch = jest.fn(async (input: string) => {
      calls.push(new URL(input).pathname);
      if (fail) return { status: 500, ok: false, text: async () => JSON.stringify({ error: 'down' }) };
      return { status: 200, ok: true, text: async () => JSON.stringify({ emojis: [{ name: 'party', url: '/api/v1/public/workspaces/ws/emojis/party/image' }] }) };
    });
  });

  const settle = async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    await queryClient.getQueryCache().find({ queryKey: EmojiQueryKeys.workspace('ws') })?.promise?.catch(() => undefined);
  };

  it('loads again for an unknown shortcode at most once per 30 s, and retries a failed load the same way', async () => {
    const t0 = 1_000_000;
    // Only the clock is fake: the load's own promises and timers run as they do.
    jest.useFakeTimers({ now: t0, doNotFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'setImmediate', 'queueMicrotask', 'nextTick'] });
    fail = true;
    expect(requestUnknownShortcodes('ws', [':party:'], t0)).toBe(true);
    await settle();
    expect(calls).toEqual(['/api/v1/public/workspaces/ws/emojis']);
    expect(requestUnknownShortcodes('ws', [':party:'], t0 + WORKSPACE_EMOJI_REFETCH_MS - 1)).toBe(false);
    fail = false;
    jest.setSystemTime(t0 + WORKSPACE_EMOJI_REFETCH_MS);
    expect(requestUnknownShortcodes('ws', [':party:'], t0 + WORKSPACE_EMOJI_REFETCH_MS)).toBe(true);
    await settle();
    expect(calls).toHaveLength(2);
    // Known now: nothing more to load, however long after.
    expect(requestUnknownShortcodes('ws', [':party:'], t0 + 10 * WORKSPACE_EMOJI_REFETCH_MS)).toBe(false);
    expect(requestUnknownShortcodes('ws', [':nope:'], t0 + 10 * WORKSPACE_EMOJI_REFETCH_MS)).toBe(true);
    // Another workspace keeps its own clock.
    expect(requestUnknownShortcodes('other', [':x:'], t0 + 10 * WORKSPACE_EMOJI_REFETCH_MS)).toBe(true);
    jest.useRealTimers();
  });

  it('gives each shortcode its image on the API origin', () => {
    expect(emojiImagesByShortcode([{ name: 'party', url: '/e/party.png' }, { name: 'cdn', url: 'https://cdn.test/c.png' }])).toEqual(
      new Map([
        [':party:', 'http://api.test/e/party.png'],
        [':cdn:', 'https://cdn.test/c.png'],
      ]),
    );
  });
});
