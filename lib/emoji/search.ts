import { loadedEmojiCatalogue, type EmojiEntry } from './catalogue';

// Emoji suggestions for a keyword: exact alias, alias prefix, description or tag prefix, then anything containing
// it. Ties keep catalogue order, so a workspace's own emoji stay ahead of the standard ones.

export const MAX_EMOJI_RESULTS = 8;

/** Keywords that stand for one emoji: ":)" and ":(". */
export const EMOJI_SHORTCUTS: Readonly<Record<string, string>> = {
  ')': 'slightly_smiling_face',
  '(': 'slightly_frowning_face',
};

export interface CustomEmoji {
  name: string;
  url: string;
  version?: string | number;
}

export interface EmojiResult {
  emoji: string;
  alias: string;
  imageUrl?: string;
}

export const customEmojiShortcode = (name: string) => `:${name}:`;

export function customEmojiEntries(custom: readonly CustomEmoji[]): EmojiEntry[] {
  return custom.map((item) => ({
    emoji: customEmojiShortcode(item.name),
    aliases: [item.name.toLowerCase()],
    description: '',
    tags: [],
    imageUrl: item.url,
  }));
}

function rankOf(entry: EmojiEntry, keyword: string): number | null {
  if (entry.aliases.includes(keyword)) return 0;
  if (entry.aliases.some((alias) => alias.startsWith(keyword))) return 1;
  if (entry.description.startsWith(keyword) || entry.tags.some((tag) => tag.startsWith(keyword))) return 2;
  if (entry.aliases.some((alias) => alias.includes(keyword)) || entry.description.includes(keyword) || entry.tags.some((tag) => tag.includes(keyword))) return 3;
  return null;
}

const toResult = (entry: EmojiEntry): EmojiResult => ({
  emoji: entry.emoji,
  alias: entry.aliases[0],
  ...(entry.imageUrl ? { imageUrl: entry.imageUrl } : {}),
});

/** Searches the catalogue given, or the loaded standard one (nothing before it has loaded). */
export function searchEmojis(
  keyword: string,
  maxCount: number = MAX_EMOJI_RESULTS,
  custom: readonly CustomEmoji[] = [],
  catalogue: readonly EmojiEntry[] | null = loadedEmojiCatalogue(),
): EmojiResult[] {
  const entries = [...customEmojiEntries(custom), ...(catalogue ?? [])];
  const word = keyword.trim().toLowerCase();
  const shortcut = EMOJI_SHORTCUTS[word];
  if (shortcut) return entries.filter((entry) => entry.aliases.includes(shortcut)).slice(0, maxCount).map(toResult);
  if (!word) return entries.slice(0, maxCount).map(toResult);
  const ranked: { entry: EmojiEntry; rank: number; order: number }[] = [];
  entries.forEach((entry, order) => {
    const rank = rankOf(entry, word);
    if (rank !== null) ranked.push({ entry, rank, order });
  });
  ranked.sort((a, b) => a.rank - b.rank || a.order - b.order);
  return ranked.slice(0, maxCount).map((item) => toResult(item.entry));
}
