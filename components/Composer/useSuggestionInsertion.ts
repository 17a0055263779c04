import { useCallback, useLayoutEffect, useRef } from 'react';

import { EMentionTrigger, MENTION_TRIGGERS, insertWithinLimit, insertionFor, toChannelLabel, toConnectorLabel } from '@/lib/composer';
import { recordEmojiUse } from '@/lib/emoji';
import { UserStore } from '@/lib/storage';

import type { PlainMessageFieldHandle } from './PlainMessageField';
import type { RichMessageInputHandle } from './rich';
import { useComposerSuggestions, type SuggestionInsertion } from './suggestions';

// Mention, channel, connector and emoji suggestions of the composer: the plain field reports its caret, the rich
// editor its block's text; a chosen suggestion replaces what was typed for it in whichever input is open.

function safeUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export interface SuggestionInsertionOptions {
  enabled: boolean;
  message: string;
  setMessage(text: string): void;
  workspaceId: string | null;
  field: React.RefObject<PlainMessageFieldHandle | null>;
  richHandle: React.RefObject<RichMessageInputHandle | null>;
}

export function useSuggestionInsertion({ enabled, message, setMessage, workspaceId, field, richHandle }: SuggestionInsertionOptions) {
  const plainCaret = useRef({ lineStart: 0, caret: 0 });
  // The newest text and handles, read when a suggestion is chosen.
  const latest = useRef({ message, setMessage, workspaceId, field, richHandle });
  useLayoutEffect(() => {
    latest.current = { message, setMessage, workspaceId, field, richHandle };
  });
  const insertSuggestion = useCallback((insertion: SuggestionInsertion) => {
      const { message, setMessage, workspaceId, field, richHandle } = latest.current;
      const { trigger, choice } = insertion;
      if (trigger === EMentionTrigger.Emoji) {
        const userId = safeUserId();
        if (userId && workspaceId) recordEmojiUse(userId, workspaceId, choice.name);
      }
      if (richHandle.current) {
        const rule = MENTION_TRIGGERS[trigger];
        if (insertion.text !== undefined || trigger === EMentionTrigger.Emoji) {
          richHandle.current.replaceBeforeCaret(insertion.index, { type: 'text', text: insertion.text ?? choice.name });
          return;
        }
        const label = trigger === EMentionTrigger.Channel ? toChannelLabel(choice.name) : trigger === EMentionTrigger.Connector ? toConnectorLabel(choice.name) : choice.name;
        richHandle.current.replaceBeforeCaret(
          insertion.index,
          { type: 'mention', trigger: rule.symbol, kind: insertion.kind ?? 'user', id: choice.id, label },
          rule.spaceAfterInsertion ? ' ' : '',
        );
        return;
      }
      const { lineStart, caret } = plainCaret.current;
      const start = lineStart + insertion.index;
      const text = insertion.text ?? insertionFor(trigger, choice);
      const next = insertWithinLimit(message, text, start, caret);
      setMessage(next.text);
      field.current?.setCaret(next.caret);
  }, []);
  const suggestions = useComposerSuggestions(enabled, insertSuggestion);
  const { setTextBeforeCaret } = suggestions;
  const reportPlainCaret = useCallback(
    (text: string, selection?: { start: number; end: number }) => {
      const current = selection ?? field.current?.selection();
      const start = current?.start ?? text.length;
      const end = current?.end ?? start;
      if (start !== end) {
        setTextBeforeCaret(null);
        return;
      }
      const lineStart = text.lastIndexOf('\n', start - 1) + 1;
      plainCaret.current = { lineStart, caret: start };
      setTextBeforeCaret(text.slice(lineStart, start));
    },
    [setTextBeforeCaret, field],
  );
  return { suggestions, reportPlainCaret };
}
