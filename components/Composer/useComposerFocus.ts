import { useEffect, type RefObject } from 'react';
import type { View } from 'react-native';

import { onComposerFocusRequest } from '@/lib/composer';

import type { ComposerInputHandle } from './MessageInputContext';
import type { PlainMessageFieldHandle } from './PlainMessageField';
import type { RichMessageInputHandle } from './rich';

/** How long a focus request waits for the field to appear. */
const COMPOSER_FOCUS_WAIT_MS = 3000;

/**
 * Asked from elsewhere (a draft opened from the drafts list): focus the field once it is there; the rich editor
 * mounts after the draft has loaded, so keep trying for a moment.
 */
export function useComposerFocusRequest(draftScope: string, focusInput: () => void, container: RefObject<View | null>) {
  useEffect(() => {
    let frame = 0;
    const stop = onComposerFocusRequest(draftScope, () => {
      const until = Date.now() + COMPOSER_FOCUS_WAIT_MS;
      const attempt = () => {
        const element = container.current as unknown as HTMLElement | null;
        const active = typeof document === 'undefined' ? null : document.activeElement;
        if (element && active && element.contains(active)) return;
        focusInput();
        if (Date.now() < until) frame = requestAnimationFrame(attempt);
      };
      cancelAnimationFrame(frame);
      attempt();
    });
    return () => {
      stop();
      cancelAnimationFrame(frame);
    };
  }, [draftScope, focusInput, container]);
}

/** The context's handles on whichever input is open (the plain field or the rich editor). */
export function useComposerInputRefs(
  rich: boolean,
  plainInputRef: { current: ComposerInputHandle | null },
  richInputRef: { current: ComposerInputHandle | null },
  field: RefObject<PlainMessageFieldHandle | null>,
  richHandle: RefObject<RichMessageInputHandle | null>,
) {
  useEffect(() => {
    plainInputRef.current = rich ? null : { focus: () => field.current?.focus(), blur: () => field.current?.blur() };
    richInputRef.current = rich
      ? {
          focus: () => richHandle.current?.focus(),
          blur: () => richHandle.current?.blur(),
          replaceText: (markdown: string) => richHandle.current?.replaceText(markdown) ?? false,
        }
      : null;
    return () => {
      plainInputRef.current = null;
      richInputRef.current = null;
    };
  }, [plainInputRef, richInputRef, rich, field, richHandle]);
}
