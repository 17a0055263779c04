import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';

// The sender side of the typing indicator. typing_started goes out once per burst and typing_stopped 3 s after the
// last keystroke, when the text is emptied, or at once when the composer is disabled, reset or goes away.

export const TYPING_IDLE_MS = 3000;

export interface TypingPresenceOptions {
  enabled?: boolean;
  /** The composer opened with text (a restored draft): its first change is not the user typing. */
  hasInitialContent?: boolean;
  onTypingStarted?: () => void;
  onTypingStopped?: () => void;
}

export interface TypingPresence {
  /** Call with the composer's text after every change. */
  onTextChange: (text: string) => void;
  stop: () => void;
  /** Stops, and treats the next change as the first one again. */
  reset: (hasInitialContent?: boolean) => void;
}

export function useTypingPresence({ enabled = true, hasInitialContent = false, onTypingStarted, onTypingStopped }: TypingPresenceOptions): TypingPresence {
  const latest = useRef({ enabled, hasInitialContent, onTypingStarted, onTypingStopped });
  useLayoutEffect(() => {
    latest.current = { enabled, hasInitialContent, onTypingStarted, onTypingStopped };
  });
  const skipFirst = useRef(hasInitialContent);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // The stop callback of the burst in progress: a burst ends the way it began, even if the room changed since.
  const sentStop = useRef<(() => void) | null>(null);

  const stop = useCallback(() => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
    const stopped = sentStop.current;
    sentStop.current = null;
    stopped?.();
  }, []);

  const onTextChange = useCallback(
    (text: string) => {
      if (skipFirst.current) {
        skipFirst.current = false;
        return;
      }
      if (!latest.current.enabled) return;
      if (text.trim() === '') {
        stop();
        return;
      }
      if (sentStop.current === null) {
        const { onTypingStarted: started, onTypingStopped: stopped } = latest.current;
        sentStop.current = stopped ?? (() => {});
        started?.();
      }
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = setTimeout(stop, TYPING_IDLE_MS);
    },
    [stop],
  );

  const reset = useCallback(
    (again?: boolean) => {
      stop();
      skipFirst.current = again ?? latest.current.hasInitialContent;
    },
    [stop],
  );

  useEffect(() => {
    if (!enabled) stop();
  }, [enabled, stop]);
  useEffect(() => stop, [stop]);

  return { onTextChange, stop, reset };
}
