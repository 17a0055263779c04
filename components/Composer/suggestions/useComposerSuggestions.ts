import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import {
  EMentionTrigger,
  getActiveTrigger,
  mentionKeywords,
  moveHighlight,
  type ActiveTrigger,
  type SuggestionChoice,
  type SuggestionKind,
} from '@/lib/composer';
import { useEmojiCatalogue, type EmojiEntry } from '@/lib/emoji';

// The suggestion state of one composer: the text before the caret (reported by the field), the trigger that is
// active there, the highlighted row, and the rows the shown list offers. The field asks `keyKind` whether the
// popover takes its keys and hands them to `handleKey`.

export type MentionKind = 'user' | 'file' | 'connector' | 'channel';

/** What choosing a row does: a mention or emoji replaces the trigger and keyword; an action runs. */
export type SuggestionOption =
  | { key: string; trigger: EMentionTrigger; choice: SuggestionChoice; kind?: MentionKind; text?: string }
  | { key: string; run(): void };

export interface SuggestionInsertion {
  trigger: EMentionTrigger;
  /** Where the trigger character sits in the text before the caret. */
  index: number;
  choice: SuggestionChoice;
  kind?: MentionKind;
  /** Plain text to put in place of the trigger and keyword (a slash action's prefix). */
  text?: string;
}

export interface ComposerSuggestions {
  active: ActiveTrigger | null;
  open: boolean;
  highlight: number;
  setHighlight(index: number): void;
  emojiCatalogue: EmojiEntry[] | null;
  setOptions(options: SuggestionOption[], connectorsFrom?: number): void;
  /** The field's text before the caret (null: no caret, a selection, or inside code). */
  setTextBeforeCaret(text: string | null): void;
  keyKind: SuggestionKind | null;
  handleKey(action: 'select' | 'close' | 'move-down' | 'move-up'): void;
  choose(index: number): void;
  close(): void;
}

const KIND_OF: Record<EMentionTrigger, SuggestionKind> = {
  [EMentionTrigger.User]: 'mention',
  [EMentionTrigger.File]: 'file',
  [EMentionTrigger.Connector]: 'slash',
  [EMentionTrigger.Channel]: 'channel',
  [EMentionTrigger.Emoji]: 'emoji',
};

// Text without any trigger character opens nothing: it is kept as null, so typing plain words re-renders nothing.
const TRIGGER_CHARACTERS = /[@+/#:]/;

export function useComposerSuggestions(enabled: boolean, onInsert: (insertion: SuggestionInsertion) => void): ComposerSuggestions {
  const [textBeforeCaret, setCaretText] = useState<string | null>(null);
  const setTextBeforeCaret = useCallback((text: string | null) => setCaretText(text !== null && TRIGGER_CHARACTERS.test(text) ? text : null), []);
  const keywords = useMemo(() => (enabled && textBeforeCaret !== null ? mentionKeywords(textBeforeCaret) : {}), [enabled, textBeforeCaret]);
  // The emoji list loads the first time a ":" keyword shows up.
  const emojiCatalogue = useEmojiCatalogue(!!keywords[EMentionTrigger.Emoji]);
  // The trigger shown last: an open slash menu keeps the keys while its keyword lasts.
  const [shownTrigger, setShownTrigger] = useState<EMentionTrigger | null>(null);
  const active = useMemo(
    () =>
      getActiveTrigger({
        keywords,
        textBeforeCaret: textBeforeCaret ?? '',
        slashMenuOpen: shownTrigger === EMentionTrigger.Connector,
        emojiLoaded: !!emojiCatalogue,
      }),
    [keywords, textBeforeCaret, emojiCatalogue, shownTrigger],
  );
  const [dismissed, setDismissed] = useState<string | null>(null);
  // The highlight belongs to one trigger and keyword: a new one starts at the first row.
  const listKey = active ? `${active.trigger}:${active.index}:${active.keyword}` : '';
  const [highlightState, setHighlightState] = useState({ key: '', index: 0 });
  const highlight = highlightState.key === listKey ? highlightState.index : 0;
  const [options, setOptionsState] = useState<{ list: SuggestionOption[]; connectorsFrom: number }>({ list: [], connectorsFrom: Infinity });
  const activeKey = active ? `${active.trigger}:${active.index}` : null;
  const open = !!active && dismissed !== activeKey;

  const shownNow = open && active ? active.trigger : null;
  if (shownNow !== shownTrigger) setShownTrigger(shownNow);
  const latest = useRef({ active, options, onInsert, highlight, listKey });
  useEffect(() => {
    latest.current = { active, options, onInsert, highlight, listKey };
  });
  const setHighlight = useCallback((index: number) => setHighlightState({ key: latest.current.listKey, index }), []);

  const choose = useCallback((index: number) => {
    const { active: current, options: shown, onInsert: insert } = latest.current;
    const option = shown.list[index];
    if (!current || !option) return;
    if ('run' in option) {
      option.run();
      return;
    }
    // A list that has not yet replaced the previous trigger's rows chooses nothing.
    if (option.trigger !== current.trigger) return;
    insert({ trigger: option.trigger, index: current.index, choice: option.choice, kind: option.kind, text: option.text });
  }, []);

  const close = useCallback(() => {
    if (latest.current.active) setDismissed(`${latest.current.active.trigger}:${latest.current.active.index}`);
  }, []);

  const handleKey = useCallback(
    (action: 'select' | 'close' | 'move-down' | 'move-up') => {
      if (action === 'close') close();
      else if (action === 'select') choose(latest.current.highlight);
      else setHighlight(moveHighlight(latest.current.highlight, latest.current.options.list.length, action));
    },
    [choose, close, setHighlight],
  );

  const setOptions = useCallback((list: SuggestionOption[], connectorsFrom = Infinity) => {
    setOptionsState((previous) =>
      previous.connectorsFrom === connectorsFrom && previous.list.length === list.length && previous.list.every((o, i) => o.key === list[i].key)
        ? previous
        : { list, connectorsFrom },
    );
  }, []);

  let keyKind: SuggestionKind | null = null;
  if (open && active && options.list.length > 0) {
    keyKind = KIND_OF[active.trigger];
    if (active.trigger === EMentionTrigger.Connector && highlight >= options.connectorsFrom) keyKind = 'connector';
  }

  return { active: open ? active : null, open, highlight, setHighlight, emojiCatalogue, setOptions, setTextBeforeCaret, keyKind, handleKey, choose, close };
}
