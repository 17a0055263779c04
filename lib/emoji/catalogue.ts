// The standard emoji data set, loaded on first use: it is large, so it stays out of the bundles a page loads first.

export interface EmojiEntry {
  emoji: string;
  /** Lower-cased; the first is the one shown. */
  aliases: string[];
  description: string;
  tags: string[];
  /** Set for a workspace's own emoji: its image. */
  imageUrl?: string;
  /** The data set's category, for the picker's sections. */
  category?: string;
}

let standard: EmojiEntry[] | null = null;
let loading: Promise<EmojiEntry[]> | null = null;

interface RawEmoji {
  emoji: string;
  names: string[];
  tags: string[];
  description: string;
  category?: string;
}

export function toCatalogue(raw: readonly RawEmoji[]): EmojiEntry[] {
  return raw
    .filter((entry) => entry.names.length > 0)
    .map((entry) => ({
      emoji: entry.emoji,
      aliases: entry.names.map((name) => name.toLowerCase()),
      description: entry.description.toLowerCase(),
      tags: entry.tags.map((tag) => tag.toLowerCase()),
      ...(entry.category ? { category: entry.category } : {}),
    }));
}

/** The standard catalogue once it has loaded, else null. */
export function loadedEmojiCatalogue(): EmojiEntry[] | null {
  return standard;
}

export function loadEmojiCatalogue(): Promise<EmojiEntry[]> {
  if (standard) return Promise.resolve(standard);
  loading ??= import('gemoji')
    .then((module) => {
      standard = toCatalogue(module.gemoji);
      return standard;
    })
    .catch((error: unknown) => {
      loading = null;
      throw error;
    });
  return loading;
}
