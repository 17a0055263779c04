// Suggestion triggers: the character that opens a list while typing, how much of the text after it is its
// keyword, and what choosing an item writes into the message.

export enum EMentionTrigger {
  User = 'user',
  File = 'file',
  Connector = 'connector',
  Channel = 'channel',
  Emoji = 'emoji',
}

export enum EMentionTriggerSymbol {
  User = '@',
  File = '+',
  Connector = '/',
  Channel = '#',
  Emoji = ':',
}

export interface MentionTriggerRule {
  symbol: EMentionTriggerSymbol;
  /** Spaces the keyword may hold before the trigger closes. */
  spacesAllowed: number;
  spaceAfterInsertion: boolean;
}

export const MENTION_TRIGGERS: Readonly<Record<EMentionTrigger, MentionTriggerRule>> = {
  [EMentionTrigger.User]: { symbol: EMentionTriggerSymbol.User, spacesAllowed: 2, spaceAfterInsertion: true },
  [EMentionTrigger.File]: { symbol: EMentionTriggerSymbol.File, spacesAllowed: 2, spaceAfterInsertion: true },
  [EMentionTrigger.Connector]: { symbol: EMentionTriggerSymbol.Connector, spacesAllowed: 2, spaceAfterInsertion: true },
  [EMentionTrigger.Channel]: { symbol: EMentionTriggerSymbol.Channel, spacesAllowed: 0, spaceAfterInsertion: true },
  [EMentionTrigger.Emoji]: { symbol: EMentionTriggerSymbol.Emoji, spacesAllowed: 0, spaceAfterInsertion: false },
};

export const MENTION_TRIGGER_ORDER: readonly EMentionTrigger[] = [
  EMentionTrigger.User,
  EMentionTrigger.File,
  EMentionTrigger.Connector,
  EMentionTrigger.Channel,
  EMentionTrigger.Emoji,
];

/** Triggers whose choice shows as a chip. */
export const MENTION_CHIP_TRIGGERS: readonly string[] = ['@', '+', '/', '#'];

export enum ESpecialMention {
  Here = 'here',
  All = 'all',
}

export const SPECIAL_MENTIONS: readonly ESpecialMention[] = [ESpecialMention.Here, ESpecialMention.All];

export const CHANNEL_MIN_KEYWORD_LENGTH = 1;

/** A channel's name as a mention label: square brackets removed, trimmed. */
export function toChannelLabel(name: string): string {
  return name.replace(/[[\]]/g, '').trim();
}

/** A connector's name as a mention label: square brackets and line breaks removed, trimmed. */
export function toConnectorLabel(name: string): string {
  return name.replace(/[[\]\r\n]/g, '').trim();
}

/** The stored mention: "{" trigger "}[" label "](" id ")". */
export function storedMention(symbol: string, label: string, id: string): string {
  return `{${symbol}}[${label}](${id})`;
}

export interface SuggestionChoice {
  id: string;
  name: string;
}

/** What choosing an item writes: the stored mention (or the emoji itself), with the trigger's trailing space. */
export function insertionFor(trigger: EMentionTrigger, choice: SuggestionChoice): string {
  const rule = MENTION_TRIGGERS[trigger];
  let text: string;
  if (trigger === EMentionTrigger.Emoji) text = choice.name;
  else if (trigger === EMentionTrigger.Channel) text = storedMention(rule.symbol, toChannelLabel(choice.name), choice.id);
  else if (trigger === EMentionTrigger.Connector) text = storedMention(rule.symbol, toConnectorLabel(choice.name), choice.id);
  else text = storedMention(rule.symbol, choice.name, choice.id);
  return rule.spaceAfterInsertion ? `${text} ` : text;
}
