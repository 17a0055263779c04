import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';

/**
 * How a field takes the focus as it opens: `true` always, `'when-free'` only if the user has not meanwhile
 * opened a menu or dialog or gone to another field (taking the focus would close the menu or move their typing).
 */
export type OpeningFocus = boolean | 'when-free';

const HOLDS_FOCUS = '[role="menu"],[role="menubar"],[role="dialog"],[role="alertdialog"],[role="listbox"]';

/** Whether the user holds the focus somewhere it must not be taken from. */
export function focusIsHeld(doc: Document | undefined = typeof document === 'undefined' ? undefined : document): boolean {
  const active = doc?.activeElement as HTMLElement | null | undefined;
  if (!active || active === doc?.body) return false;
  if (active.closest(HOLDS_FOCUS)) return true;
  return active.isContentEditable || active.getAttribute('contenteditable') === 'true' || active.tagName === 'INPUT' || active.tagName === 'TEXTAREA' || active.tagName === 'SELECT';
}

/** The editor's own autofocus option for `focus` (it focuses a moment after mounting, whatever holds the focus then). */
export function editorAutofocus(focus: OpeningFocus | undefined): 'end' | false {
  return focus === true ? 'end' : false;
}

/**
 * For `'when-free'`, called as the editor is created: on the next frame, puts the caret at the end and focuses,
 * unless the focus is held by then (or the editor is gone).
 */
export function focusWhenFree(editor: Editor, focus: OpeningFocus | undefined): void {
  if (focus !== 'when-free' || typeof requestAnimationFrame === 'undefined') return;
  requestAnimationFrame(() => {
    if (editor.isDestroyed || focusIsHeld()) return;
    const { view } = editor;
    view.dispatch(view.state.tr.setSelection(TextSelection.atEnd(view.state.doc)).scrollIntoView());
    view.focus();
  });
}
