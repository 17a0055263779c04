import { escapeHtml, htmlToMarkdown, markdownToHtml } from '@/lib/composer';

// Pasted content for the rich editor: what survives is only what the stored markdown can say.

const RENAMES: Record<string, string> = { del: 's', strike: 's', em: 'i', strong: 'b', div: 'p' };

function textParagraph(text: string): string {
  return `<p>${text.split(/\r\n|\r|\n/).map(escapeHtml).join('<br>')}</p>`;
}

// Head, script and style go, comments go, common tags are renamed to the editor's, wrappers are unwrapped; the
// rest is decided by the markdown conversion.
function prepareClipboardHtml(html: string): string {
  let out = html.replace(/<!--[\s\S]*?-->/g, '');
  out = out.replace(/<(head|script|style)\b[\s\S]*?<\/\1\s*>/gi, '');
  out = out.replace(/<\/?(html|body|span|meta|link)\b[^>]*>/gi, '');
  out = out.replace(/<(\/?)(del|strike|em|strong|div)\b([^>]*)>/gi, (_m, slash: string, tag: string, rest: string) => `<${slash}${RENAMES[tag.toLowerCase()]}${slash ? '' : rest}>`);
  out = out.replace(/<(\/?)pre\b[^>]*>/gi, (_m, slash: string) => `<${slash}pre>`);
  return out;
}

/** The clipboard's HTML (or else its text, read as markdown) as editor HTML. */
export function normalizePasteHtml(html: string, text: string): string {
  try {
    const markdown = html ? htmlToMarkdown(prepareClipboardHtml(html)) : text;
    const out = markdownToHtml(markdown, { preserveSoftLineBreaks: true });
    return out || textParagraph(text);
  } catch {
    return textParagraph(text);
  }
}

const two = (n: number) => String(n).padStart(2, '0');

function randomHex(digits: number): string {
  const bytes = new Uint8Array(Math.ceil(digits / 2));
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, digits);
}

/** "image_" + UTC YYMMDDhhmmss + "_" + 12 hex digits + the extension of the file's name, else of its type. */
export function pastedImageName(file: { name?: string; type?: string }, now = new Date()): string {
  const stamp = `${two(now.getUTCFullYear() % 100)}${two(now.getUTCMonth() + 1)}${two(now.getUTCDate())}${two(now.getUTCHours())}${two(now.getUTCMinutes())}${two(now.getUTCSeconds())}`;
  const fromName = /\.([A-Za-z0-9]+)$/.exec(file.name ?? '')?.[1];
  const fromType = /^image\/([A-Za-z0-9]+)/.exec(file.type ?? '')?.[1];
  const ext = fromName ?? (fromType === 'jpeg' ? 'jpg' : fromType);
  return `image_${stamp}_${randomHex(12)}${ext ? `.${ext}` : ''}`;
}

export function pastedImageFile(file: File, now = new Date()): File {
  return new File([file], pastedImageName(file, now), { type: file.type, lastModified: file.lastModified });
}
