import { useCallback, useEffect, useMemo, useState, useSyncExternalStore } from 'react';

import {
  createRichAttachmentSession,
  getDraftSeed,
  useRichComposerPreference,
  type ComposerAttachment,
  type RichAttachmentSession,
  type RichAttachmentSnapshot,
  type RichSessionAttachment,
} from '@/lib/composer';

// The composer's input mode for its draft scope: the rich editor when rich editing is allowed and preferred,
// else the plain field. A text the rich editor cannot hold keeps the plain field (the source fallback) until the
// text changes. Each scope has its own rich attachment session.

export type InputMode = 'rich-preview' | 'legacy' | 'source-fallback';

export interface InputModeOptions {
  draftScope: string;
  /** Rich editing is enabled, nothing is edited, every attachment is uploaded and the composer's thread is open. */
  richEligible: boolean;
  /** The plain field's text. */
  message: string;
}

export function useInputMode({ draftScope, richEligible, message }: InputModeOptions) {
  const [preference, setPreference] = useRichComposerPreference();
  // The text that fell back to the plain field; any change to it lets the mode be decided again.
  const [fallbackText, setFallbackText] = useState<string | null>(null);
  const [scopeOfFallback, setScopeOfFallback] = useState(draftScope);
  const fallbackHolds = fallbackText !== null && fallbackText === message && scopeOfFallback === draftScope;
  const wantsRich = richEligible && preference === 'rich';
  // Once the editor holds the text it keeps it (its own markdown is never seeded again) until rich editing ends.
  const [richScope, setRichScope] = useState<string | null>(null);
  const inRich = wantsRich && richScope === draftScope;
  // Seeding runs only when the plain field would hand its text to the editor.
  const seedIsSource = useMemo(
    () => wantsRich && !inRich && !fallbackHolds && message !== '' && getDraftSeedSafe(message) === 'source',
    [wantsRich, inRich, fallbackHolds, message],
  );
  // Derived state, settled during render so the first paint already shows the right field.
  if (seedIsSource) {
    setFallbackText(message);
    setScopeOfFallback(draftScope);
  } else if (wantsRich && !inRich && !fallbackHolds) setRichScope(draftScope);
  else if (!wantsRich && richScope !== null) setRichScope(null);

  const mode: InputMode = !wantsRich ? 'legacy' : fallbackHolds || seedIsSource ? 'source-fallback' : 'rich-preview';

  /** Switching to rich is refused when the text can only be edited as source; a switch stores the preference. */
  // Seeding a long text costs more than a key press may: while a long text changes, the mode button keeps the
  // answer for the text before and asks again once typing pauses; the switch itself checks the text it is given.
  const long = message.length > SEED_NOW_MAX_LENGTH;
  const seedNow = useMemo(() => (long ? null : seedAllowsRich(message)), [long, message]);
  const [checked, setChecked] = useState(() => ({ text: message, rich: seedNow ?? seedAllowsRich(message) }));
  useEffect(() => {
    if (!long || checked.text === message) return;
    const timer = setTimeout(() => setChecked({ text: message, rich: seedAllowsRich(message) }), SEED_CHECK_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [long, message, checked.text]);
  const canSwitchToRich = richEligible && (seedNow ?? checked.rich);
  const switchTo = useCallback(
    (next: 'rich' | 'plain') => {
      if (next === 'rich' && !(richEligible && seedAllowsRich(message))) return false;
      setFallbackText(null);
      setPreference(next);
      return true;
    },
    [richEligible, message, setPreference],
  );

  const session = useMemo<RichAttachmentSession>(() => createRichAttachmentSession(draftScope), [draftScope]);
  useEffect(() => () => session.dispose(), [session]);
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);

  return { mode, preference, switchTo, canSwitchToRich, session, snapshot };
}

const SEED_NOW_MAX_LENGTH = 4000;
const SEED_CHECK_PAUSE_MS = 250;

const seedAllowsRich = (markdown: string) => markdown === '' || getDraftSeedSafe(markdown) === 'rich';

function getDraftSeedSafe(markdown: string): 'rich' | 'source' {
  try {
    return getDraftSeed(markdown).mode;
  } catch {
    return 'source';
  }
}

/** The session's attachments as the strip draws them. */
export function sessionAttachments(snapshot: RichAttachmentSnapshot): ComposerAttachment[] {
  return snapshot.attachments.map((a: RichSessionAttachment) => ({
    path: a.path,
    fileName: a.fileName,
    kind: a.kind,
    mimeType: a.mimeType,
    uploadStatus: a.status === 'uploading' ? 'uploading' : a.status === 'error' ? 'error' : undefined,
    uploadId: a.uploadId,
  }));
}
