import { setSessionStorageForTests, setSharedItem, UserStore, EmojiHistoryStore } from '@/lib/storage';

import { loadEmojiCatalogue, toCatalogue, type EmojiEntry } from './catalogue';
import { emojiHistorySessionKey, EMOJI_PICKER_RECENT_KEY, readEmojiHistory, recordEmojiUse } from './history';
import { MAX_EMOJI_RESULTS, searchEmojis } from './search';

const entry = (emoji: string, aliases: string[], description = '', tags: string[] = []): EmojiEntry => ({ emoji, aliases, description, tags });

describe('searchEmojis', () => {
  // Catalogue order deliberately puts the weaker matches first: only the rank may reorder them.
  const catalogue = [
    entry('C', ['grinning'], 'face that smiles a smile broadly'),
    entry('T', ['happy_face'], 'a happy face', ['smile']),
    entry('P', ['smiley']),
    entry('E', ['smile']),
    entry('N', ['unrelated']),
  ];

  it.each([
    ['exact, prefix, tag, contains', 'smile', ['E', 'P', 'T', 'C']],
    ['keyword is trimmed and lower-cased', '  SMILE ', ['E', 'P', 'T', 'C']],
    ['no match', 'zzz', []],
    ['empty keyword lists the first entries', '', ['C', 'T', 'P', 'E', 'N']],
  ])('%s', (_, keyword, expected) => {
    expect(searchEmojis(keyword, 10, [], catalogue).map((r) => r.emoji)).toEqual(expected);
  });

  it('equal ranks keep catalogue order, custom emoji first; a custom emoji named like the keyword leads rank 0', () => {
    const found = searchEmojis('smile', 10, [{ name: 'smile', url: '/e/smile.png' }, { name: 'smiles_team', url: '/e/t.png' }], catalogue);
    expect(found.map((r) => r.emoji)).toEqual([':smile:', 'E', ':smiles_team:', 'P', 'T', 'C']);
    expect(found[0]).toEqual({ emoji: ':smile:', alias: 'smile', imageUrl: '/e/smile.png' });
  });

  it('cuts at the maximum, 8 by default', () => {
    const many = Array.from({ length: 20 }, (_, i) => entry(`e${i}`, [`cat_${i}`]));
    expect(searchEmojis('cat', undefined, [], many)).toHaveLength(MAX_EMOJI_RESULTS);
    expect(searchEmojis('cat', 3, [], many)).toHaveLength(3);
  });

  it('drops data-set entries without an alias and lower-cases the rest', () => {
    expect(toCatalogue([{ emoji: 'x', names: [], tags: [], description: 'x' }, { emoji: 'y', names: ['Why'], tags: ['Q'], description: 'Y Face' }])).toEqual([
      entry('y', ['why'], 'y face', ['q']),
    ]);
  });

  describe('on the installed data set', () => {
    let data: EmojiEntry[];
    beforeAll(async () => {
      data = await loadEmojiCatalogue();
    });

    it('"smile" ranks the exact alias, then alias prefixes, then tags, then descriptions', () => {
      const found = searchEmojis('smile', 40, [], data);
      expect(found[0]).toEqual({ emoji: '😄', alias: 'smile' });
      const rankOf = (emoji: string) => found.findIndex((r) => r.emoji === emoji);
      // smiley (alias prefix) < grinning (tag "smile") < a face whose description only contains it
      expect(rankOf('😃')).toBeGreaterThan(0);
      expect(rankOf('😀')).toBeGreaterThan(rankOf('😃'));
      expect(rankOf('😀')).toBeGreaterThan(rankOf('😸'));
    });

    it.each([
      [')', ['🙂']],
      ['(', ['🙁']],
    ])('the shortcut %s gives only its emoji', (keyword, expected) => {
      expect(searchEmojis(keyword, 8, [], data).map((r) => r.emoji)).toEqual(expected);
    });

    it('loads once and searches the loaded catalogue by default', async () => {
      expect(await loadEmojiCatalogue()).toBe(data);
      expect(searchEmojis('thumbsup')[0]?.emoji).toBe('👍');
    });
  });
});

describe('emoji history', () => {
  let session: Storage;
  beforeEach(() => {
    localStorage.clear();
    session = window.sessionStorage;
    session.clear();
    setSessionStorageForTests(session);
    UserStore.setItem({ id: 'u1' });
  });
  afterEach(() => setSessionStorageForTests(undefined));

  it('records newest first without repeats, cut at 14; custom emoji stay out of the stored history', () => {
    for (let i = 0; i < 16; i += 1) recordEmojiUse('acct', 'ws', `e${i}`);
    recordEmojiUse('acct', 'ws', 'e10');
    recordEmojiUse('acct', 'ws', ':party:');
    const list = readEmojiHistory('acct', 'ws');
    expect(list).toHaveLength(14);
    expect(list.slice(0, 3)).toEqual([':party:', 'e10', 'e15']);
    expect(list.filter((e) => e === 'e10')).toHaveLength(1);
    expect(EmojiHistoryStore.getItem()).not.toContain(':party:');
    expect((EmojiHistoryStore.getItem() as string[])[0]).toBe('e10');
    // Another workspace has no session list yet: it falls back to the stored history.
    expect(readEmojiHistory('acct', 'other')[0]).toBe('e10');
  });

  it('falls back to the picker list (text or {emoji}) without custom entries', () => {
    setSharedItem(EMOJI_PICKER_RECENT_KEY, ['👍', { emoji: '🎉' }, ':team:', 7]);
    expect(readEmojiHistory('acct', 'ws')).toEqual(['👍', '🎉']);
    session.setItem(emojiHistorySessionKey('acct', 'ws'), JSON.stringify([':team:', '🔥']));
    expect(readEmojiHistory('acct', 'ws')).toEqual([':team:', '🔥']);
  });
});
