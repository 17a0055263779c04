// The quick reactions of a row: the person's own recent emoji first, then the common ones, seven in all.

export const COMMON_REACTIONS = ['👍', '❤️', '😂', '😮', '😢', '🙏', '🔥'] as const;
export const QUICK_REACTION_COUNT = 7;

/** Custom workspace emoji are kept in the history as their shortcode; the quick bar shows standard ones only. */
const isCustom = (emoji: string) => emoji.startsWith(':');

export function quickReactions(recent: readonly string[]): string[] {
  const out: string[] = [];
  for (const emoji of [...recent.filter((e) => e && !isCustom(e)), ...COMMON_REACTIONS]) {
    if (out.length === QUICK_REACTION_COUNT) break;
    if (!out.includes(emoji)) out.push(emoji);
  }
  return out;
}
