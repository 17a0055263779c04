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
  const canSwitchToRich = richEligible && (message === '' || getDraftSeedSafe(message) === 'rich');
  const switchTo = useCallback(
    (next: 'rich' | 'plain') => {
      if (next === 'rich' && !canSwitchToRich) return false;
      setFallbackText(null);
      setPreference(next);
      return true;
    },
    [canSwitchToRich, setPreference],
  );

  const session = useMemo<RichAttachmentSession>(() => createRichAttachmentSession(draftScope), [draftScope]);
  useEffect(() => () => session.dispose(), [session]);
  const snapshot = useSyncExternalStore(session.subscribe, session.getSnapshot, session.getSnapshot);

  return { mode, preference, switchTo, canSwitchToRich, session, snapshot };
}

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
