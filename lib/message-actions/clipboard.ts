// Writing to the system clipboard. The async clipboard needs a secure page; elsewhere (and where it refuses) a
// hidden text field is selected and copied the old way, which carries plain text only.

export interface RichClipboardText {
  html: string;
  plainText: string;
}

function copyThroughHiddenField(text: string): void {
  if (typeof document === 'undefined' || !document.body) throw new Error('No clipboard available');
  const field = document.createElement('textarea');
  field.value = text;
  field.setAttribute('readonly', '');
  field.setAttribute('aria-hidden', 'true');
  field.style.position = 'fixed';
  field.style.top = '0';
  field.style.left = '-9999px';
  field.style.opacity = '0';
  const previous = document.activeElement as HTMLElement | null;
  document.body.appendChild(field);
  try {
    field.focus();
    field.select();
    field.setSelectionRange(0, text.length);
    if (!document.execCommand('copy')) throw new Error('Copy was refused');
  } finally {
    field.remove();
    previous?.focus?.();
  }
}

const asyncClipboard = () => (typeof navigator !== 'undefined' && typeof window !== 'undefined' && window.isSecureContext ? navigator.clipboard : undefined);

/** Copies plain text; rejects when neither way worked. */
export async function copyString(text: string): Promise<void> {
  const clipboard = asyncClipboard();
  if (clipboard?.writeText) {
    try {
      await clipboard.writeText(text);
      return;
    } catch {
      // Refused (no focus, no permission): the hidden field may still work.
    }
  }
  copyThroughHiddenField(text);
}

/** Copies HTML with its plain text; only the plain text where the clipboard cannot take HTML. */
export async function copyRichText({ html, plainText }: RichClipboardText): Promise<void> {
  const clipboard = asyncClipboard();
  if (clipboard?.write && typeof ClipboardItem !== 'undefined') {
    try {
      await clipboard.write([
        new ClipboardItem({ 'text/html': new Blob([html], { type: 'text/html' }), 'text/plain': new Blob([plainText], { type: 'text/plain' }) }),
      ]);
      return;
    } catch {
      // Fall through to plain text.
    }
  }
  await copyString(plainText);
}
