import { useCallback, type RefObject } from 'react';

import { EMPTY_ATTACHMENTS } from '@/lib/composer';

import { useMessageInputContext } from './MessageInputContext';
import type { RichMessageInputHandle } from './rich';
import type { useInputMode } from './useInputMode';

export interface ModeSwitchOptions {
  rich: boolean;
  inputMode: ReturnType<typeof useInputMode>;
  richHandle: RefObject<RichMessageInputHandle | null>;
  focusInput(): void;
}

/** Moving between the plain field and the rich editor carries the text and the stored attachments along. */
export function useModeSwitch({ rich, inputMode, richHandle, focusInput }: ModeSwitchOptions) {
  const { attachments, setAttachments, setMessage } = useMessageInputContext();
  return useCallback(() => {
    if (rich) {
      const snapshot = richHandle.current?.getMarkdown();
      const text = snapshot?.ok ? snapshot.markdown : '';
      const stored = inputMode.snapshot.attachments.filter((a) => a.status === undefined || a.status === 'uploaded');
      if (inputMode.snapshot.pendingUploads > 0) return;
      inputMode.switchTo('plain');
      setMessage(text);
      if (stored.length > 0) setAttachments(new Map(stored.map((a) => [a.path, { path: a.path, fileName: a.fileName, kind: a.kind, mimeType: a.mimeType }])));
      inputMode.session.reset();
    } else if (inputMode.switchTo('rich')) {
      if (attachments.size > 0) {
        inputMode.session.add([...attachments.values()].map((a) => ({ path: a.path, fileName: a.fileName, kind: a.kind, mimeType: a.mimeType })));
        setAttachments(EMPTY_ATTACHMENTS);
      }
    }
    requestAnimationFrame(() => focusInput());
  }, [rich, inputMode, richHandle, setMessage, setAttachments, attachments, focusInput]);
}
