// The composer's key handling as a decision: the field turns the answer into the action. Web and desktop only.

export enum EEnterKeyBehavior {
  Send = 'send',
  Newline = 'newline',
}

export interface ComposerKeyEvent {
  key: string;
  shiftKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
  /** From the native event: true while an input method composes. */
  isComposing?: boolean;
  keyCode?: number;
}

export type SuggestionKind = 'mention' | 'file' | 'connector' | 'slash' | 'emoji' | 'channel';

export interface ComposerKeyContext {
  enterKeyBehavior: EEnterKeyBehavior;
  /** The open suggestion popover's kind, or null when none is open. */
  suggestion?: SuggestionKind | null;
}

export type ComposerKeyAction = 'send' | 'newline' | 'select' | 'close' | 'move-down' | 'move-up' | null;

/** A key code input methods report while they hold the key. */
export const IME_PROCESS_KEY_CODE = 229;

export function isImeComposing(event: Pick<ComposerKeyEvent, 'isComposing' | 'keyCode'>): boolean {
  return event.isComposing === true || event.keyCode === IME_PROCESS_KEY_CODE;
}

export function decideComposerKey(event: ComposerKeyEvent, context: ComposerKeyContext): ComposerKeyAction {
  if (isImeComposing(event)) return null;
  const command = !!event.ctrlKey || !!event.metaKey;
  const { suggestion } = context;
  if (suggestion) {
    if (event.key === 'Escape') return 'close';
    if (event.key === 'ArrowDown') return 'move-down';
    if (event.key === 'ArrowUp') return 'move-up';
    const selecting = event.key === 'Enter' || (event.key === 'Tab' && suggestion === 'connector');
    if (selecting && !event.shiftKey && !command) {
      // Alt+Enter stays with the field while the slash menu is open.
      if (event.key === 'Enter' && event.altKey && suggestion === 'slash') return null;
      return 'select';
    }
  }
  if (event.key !== 'Enter') return null;
  if (context.enterKeyBehavior === EEnterKeyBehavior.Newline) return command ? 'send' : 'newline';
  if (event.shiftKey) return 'newline';
  return command || event.altKey ? null : 'send';
}

/** The next highlighted suggestion, wrapping at both ends. */
export function moveHighlight(index: number, count: number, action: 'move-down' | 'move-up'): number {
  if (count <= 0) return -1;
  const step = action === 'move-down' ? 1 : -1;
  const from = index < 0 ? (step > 0 ? -1 : 0) : index;
  return (((from + step) % count) + count) % count;
}
