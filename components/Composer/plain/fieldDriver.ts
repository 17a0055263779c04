import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';

import { plainDocText } from './plainDoc';

// Drives the plain field in tests the way the browser does: typed text through the editor's text-input hook (as
// the view does for a key press), a whole new text as a user edit (select all, then type over it).

export function fieldEditor(field: HTMLElement): Editor {
  const editor = (field as HTMLElement & { editor?: Editor }).editor;
  if (!editor) throw new Error('not the plain field');
  return editor;
}

export function fieldText(field: HTMLElement): string {
  return plainDocText(fieldEditor(field).state.doc);
}

/** Types `text` at the selection. */
export function typeInField(field: HTMLElement, text: string): void {
  const { view } = fieldEditor(field);
  const { from, to } = view.state.selection;
  const typed = () => {
    const tr = view.state.tr.insertText(text, from, to);
    return tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(to)));
  };
  const handled = view.someProp('handleTextInput', (f) => f(view, from, to, text, typed));
  if (!handled) view.dispatch(typed());
}

/** Replaces the whole text with `text`, as selecting all and typing over it would. */
export function replaceFieldText(field: HTMLElement, text: string): void {
  const editor = fieldEditor(field);
  editor.commands.selectAll();
  const { view } = editor;
  const { from, to } = view.state.selection;
  if (text) typeInField(field, text);
  else view.dispatch(view.state.tr.delete(from, to));
}
