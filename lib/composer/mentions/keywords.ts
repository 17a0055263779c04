import { CHANNEL_MIN_KEYWORD_LENGTH, EMentionTrigger, MENTION_TRIGGERS, MENTION_TRIGGER_ORDER } from './triggers';

// Each trigger's keyword in the text before the caret, and which trigger's list is shown.

export interface TriggerKeyword {
  keyword: string;
  /** Where the trigger character sits in the text before the caret. */
  index: number;
}

export type MentionKeywords = Partial<Record<EMentionTrigger, TriggerKeyword>>;

/**
 * The keyword of one trigger: the text after its last character that starts the text or follows whitespace, while
 * that text holds no line break and no more spaces than the trigger allows.
 */
export function triggerKeyword(textBeforeCaret: string, trigger: EMentionTrigger): TriggerKeyword | null {
  const { symbol, spacesAllowed } = MENTION_TRIGGERS[trigger];
  for (let i = textBeforeCaret.lastIndexOf(symbol); i >= 0; i = i > 0 ? textBeforeCaret.lastIndexOf(symbol, i - 1) : -1) {
    if (i > 0 && !/\s/.test(textBeforeCaret[i - 1])) continue;
    const keyword = textBeforeCaret.slice(i + 1);
    if (/[\r\n]/.test(keyword)) return null;
    const spaces = keyword.match(/\s/g)?.length ?? 0;
    return spaces <= spacesAllowed ? { keyword, index: i } : null;
  }
  return null;
}

export function mentionKeywords(textBeforeCaret: string): MentionKeywords {
  const found: MentionKeywords = {};
  for (const trigger of MENTION_TRIGGER_ORDER) {
    const hit = triggerKeyword(textBeforeCaret, trigger);
    if (hit) found[trigger] = hit;
  }
  return found;
}

/** Channel suggestions need a keyword without whitespace that is more than "#" characters. */
export function channelKeywordActivates(keyword: string): boolean {
  return keyword.length >= CHANNEL_MIN_KEYWORD_LENGTH && !/\s/.test(keyword) && /[^#]/.test(keyword);
}

// A shortcode as the editor turns it into a workspace emoji.
const TRAILING_SHORTCODE = /(?:^|[^\p{L}\p{M}\p{N}_]):[a-z0-9][a-z0-9_-]{0,63}:$/u;

export function endsWithShortcode(text: string): boolean {
  return TRAILING_SHORTCODE.test(text);
}

export interface ActiveTriggerInput {
  keywords: MentionKeywords;
  textBeforeCaret: string;
  /** The slash menu is showing (the connector trigger was the active one). */
  slashMenuOpen?: boolean;
  /** The emoji suggestions load on first use; until then ":" opens nothing. */
  emojiLoaded: boolean;
}

export interface ActiveTrigger {
  trigger: EMentionTrigger;
  keyword: string;
  index: number;
}

export function getActiveTrigger({ keywords, textBeforeCaret, slashMenuOpen, emojiLoaded }: ActiveTriggerInput): ActiveTrigger | null {
  const slash = keywords[EMentionTrigger.Connector];
  // An open slash menu keeps the key while its keyword lasts.
  if (slashMenuOpen && slash) return { trigger: EMentionTrigger.Connector, keyword: slash.keyword, index: slash.index };
  let best: ActiveTrigger | null = null;
  for (const trigger of MENTION_TRIGGER_ORDER) {
    const hit = keywords[trigger];
    if (!hit) continue;
    if (trigger === EMentionTrigger.Channel && !channelKeywordActivates(hit.keyword)) continue;
    if (trigger === EMentionTrigger.Emoji && (!emojiLoaded || endsWithShortcode(textBeforeCaret))) continue;
    if (!best || hit.index > best.index) best = { trigger, keyword: hit.keyword, index: hit.index };
  }
  return best;
}

/** Slash actions are kept when their name contains the keyword, ignoring case. */
export function matchesSlashAction(name: string, keyword: string): boolean {
  return name.toLowerCase().includes(keyword.toLowerCase());
}
