import {
  encodeMentionClipboard,
  getHtmlFromClipboard,
  MENTION_CLIPBOARD_MIME,
  mentionFormFromClipboard,
  pastedImageFiles,
  plainFieldCopy,
  plainPaste,
  rememberMentionCopy,
} from '@/lib/composer';

// Clipboard of the plain field (a textarea holding the stored markdown): paste goes through the plain paste rules
// and the length limit, copy adds the mention form when the range holds a whole mention.

export interface PlainClipboardHooks {
  /** Pasted image files, already named; they are attached, not inserted. */
  onPasteFiles?(files: File[]): void;
  /** The field's new text when it could not be inserted through the field's own editing (keeps undo otherwise). */
  onText(text: string, caret: number): void;
}

// Inserting through the document's editing command keeps the field's own undo history.
function insertNatively(el: HTMLTextAreaElement, from: number, to: number, insertion: string, expected: string): boolean {
  try {
    el.setSelectionRange(from, to);
    if (typeof document.execCommand !== 'function') return false;
    const ok = insertion ? document.execCommand('insertText', false, insertion) : document.execCommand('delete');
    return ok && el.value === expected;
  } catch {
    return false;
  }
}

export function attachPlainClipboard(el: HTMLTextAreaElement, hooks: PlainClipboardHooks): () => void {
  const onPaste = (event: ClipboardEvent) => {
    const data = event.clipboardData;
    if (!data || event.defaultPrevented) return;
    const files = Array.from(data.files ?? []);
    if (files.length) {
      event.preventDefault();
      const images = pastedImageFiles(files);
      if (images.length) hooks.onPasteFiles?.(images);
      return;
    }
    event.preventDefault();
    const value = el.value;
    const from = Math.min(el.selectionStart ?? value.length, el.selectionEnd ?? value.length);
    const to = Math.max(el.selectionStart ?? value.length, el.selectionEnd ?? value.length);
    const result = plainPaste(value, from, to, { text: data.getData('text/plain'), html: getHtmlFromClipboard(data), mention: mentionFormFromClipboard(data) });
    if (!result || result.text === value) return;
    const insertion = result.text.slice(from, result.caret);
    if (!insertNatively(el, from, to, insertion, result.text)) hooks.onText(result.text, result.caret);
  };

  const onCopy = (event: ClipboardEvent) => {
    const data = event.clipboardData;
    const start = el.selectionStart ?? 0;
    const end = el.selectionEnd ?? 0;
    if (!data || start === end) return;
    const copy = plainFieldCopy(el.value, start, end);
    rememberMentionCopy(copy.mention);
    if (!copy.mention) return;
    event.preventDefault();
    data.setData('text/plain', copy.plainText);
    data.setData(MENTION_CLIPBOARD_MIME, encodeMentionClipboard(copy.mention));
    if (event.type === 'cut') {
      const expected = el.value.slice(0, start) + el.value.slice(end);
      if (!insertNatively(el, start, end, '', expected)) hooks.onText(expected, start);
    }
  };

  el.addEventListener('paste', onPaste);
  el.addEventListener('copy', onCopy);
  el.addEventListener('cut', onCopy);
  return () => {
    el.removeEventListener('paste', onPaste);
    el.removeEventListener('copy', onCopy);
    el.removeEventListener('cut', onCopy);
  };
}
