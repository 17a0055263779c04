export const PASTE_PLAIN_EVENT = 'paste-plain';
export const PASTE_PLAIN_MESSAGE_TYPE = 'corvessa-html-preview-paste-plain';
export const HTML_PREVIEW_EDITABLE_ATTRIBUTE = 'data-corvessa-html-preview-editable';

const INSERT_TEXT_TYPES = ['text', 'search', 'url', 'tel', 'password', 'email'];
const FALLBACK_TYPES = ['text', 'search', 'url', 'tel', 'password'];
const NON_TEXT_INPUT_TYPES = ['button', 'checkbox', 'color', 'file', 'image', 'radio', 'range', 'reset', 'submit'];

type Field = HTMLInputElement | HTMLTextAreaElement;

function writableField(el: Element): Field | undefined {
  if (el instanceof HTMLTextAreaElement || el instanceof HTMLInputElement) {
    return el.readOnly || el.disabled ? undefined : el;
  }
  return undefined;
}

function isEditableContent(el: Element): boolean {
  return el instanceof HTMLElement && el.isContentEditable;
}

function takes(field: Field | undefined, types: string[]): boolean {
  if (!field) return false;
  return field instanceof HTMLTextAreaElement || types.includes(field.type);
}

function fireInput(el: Element) {
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

// The frame's own loads are counted against the loads the client caused by inserting it or setting its address;
// a frame that navigated by itself holds a page we did not put there and gets nothing.
export interface FrameLoadTracker {
  isTrusted(frame: HTMLIFrameElement): boolean;
  stop(): void;
}

export function trackFrameLoads(doc: Document): FrameLoadTracker {
  const caused = new WeakMap<HTMLIFrameElement, number>();
  const loads = new WeakMap<HTMLIFrameElement, number>();
  const bump = (map: WeakMap<HTMLIFrameElement, number>, frame: HTMLIFrameElement, initial: number) =>
    map.set(frame, (map.get(frame) ?? initial) + 1);
  const frames = (node: Node): HTMLIFrameElement[] =>
    node instanceof HTMLIFrameElement ? [node] : node instanceof Element ? [...node.querySelectorAll('iframe')] : [];

  const observer = new MutationObserver((records) => {
    for (const r of records) {
      if (r.type === 'attributes' && r.target instanceof HTMLIFrameElement) bump(caused, r.target, 1);
      // A re-inserted frame loads again: that load is ours too.
      r.addedNodes.forEach((n) => frames(n).forEach((f) => bump(caused, f, 0)));
    }
  });
  observer.observe(doc, { subtree: true, childList: true, attributes: true, attributeFilter: ['src', 'srcdoc'] });
  const onLoad = (e: Event) => {
    if (e.target instanceof HTMLIFrameElement) bump(loads, e.target, 0);
  };
  doc.addEventListener('load', onLoad, true);
  return {
    isTrusted: (frame) => (loads.get(frame) ?? 0) <= (caused.get(frame) ?? 1),
    stop() {
      observer.disconnect();
      doc.removeEventListener('load', onLoad, true);
    },
  };
}

export function insertPlainText(doc: Document, text: string, frames?: FrameLoadTracker): void {
  if (!text) return;
  const el = doc.activeElement;
  if (!el) return;
  if (el instanceof HTMLIFrameElement) {
    if (el.getAttribute(HTML_PREVIEW_EDITABLE_ATTRIBUTE) === 'true' && (!frames || frames.isTrusted(el))) {
      el.contentWindow?.postMessage({ type: PASTE_PLAIN_MESSAGE_TYPE, text }, '*');
    }
    return;
  }
  const field = writableField(el);
  if (isEditableContent(el) || takes(field, INSERT_TEXT_TYPES)) {
    let inserted = false;
    try {
      inserted = typeof doc.execCommand === 'function' && doc.execCommand('insertText', false, text);
    } catch {
      inserted = false;
    }
    if (inserted) {
      fireInput(el);
      return;
    }
  }
  if (!field || !takes(field, FALLBACK_TYPES)) return;
  const length = field.value.length;
  const start = field.selectionStart ?? length;
  const end = field.selectionEnd ?? length;
  let insert = text;
  const limit = field.hasAttribute('maxlength') ? field.maxLength : -1;
  if (limit >= 0) {
    const room = limit - (length - (end - start));
    if (room <= 0) return;
    insert = text.slice(0, room);
  }
  field.setRangeText(insert, start, end);
  field.setSelectionRange(start + insert.length, start + insert.length);
  fireInput(field);
}

function editsText(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) return !target.readOnly && !target.disabled;
  if (target instanceof HTMLInputElement) {
    return !target.readOnly && !target.disabled && !NON_TEXT_INPUT_TYPES.includes(target.type);
  }
  return target instanceof HTMLElement && target.isContentEditable;
}

// Backspace outside a text field would go back in history in some web views.
export function guardBackspace(event: KeyboardEvent): void {
  if (event.key !== 'Backspace') return;
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  if (editsText(event.target)) return;
  event.preventDefault();
}
