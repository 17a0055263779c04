// Pasted images are attached under a name of our own: the clipboard's names ("image.png", or none) would collide,
// and a pasted name may carry anything.

const two = (n: number) => String(n).padStart(2, '0');

function randomHex(digits: number): string {
  const bytes = new Uint8Array(Math.ceil(digits / 2));
  globalThis.crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('').slice(0, digits);
}

// An extension is kept only as 1 to 10 ASCII letters and digits.
function safeExtension(raw: string | undefined): string | null {
  if (!raw) return null;
  const reduced = raw.replace(/[^A-Za-z0-9]/g, '');
  return reduced.length >= 1 && reduced.length <= 10 ? reduced : null;
}

function extensionOfName(name: string | undefined): string | null {
  const base = (name ?? '').split(/[/\\]/).pop() ?? '';
  const dot = base.lastIndexOf('.');
  return dot > 0 ? safeExtension(base.slice(dot + 1)) : null;
}

function extensionOfType(type: string | undefined): string | null {
  const m = /^image\/([^;+\s]+)/i.exec(type ?? '');
  if (!m) return null;
  const sub = m[1].toLowerCase();
  return safeExtension(sub === 'jpeg' ? 'jpg' : sub);
}

/** "image_" + UTC YYMMDDhhmmss + "_" + 12 hex digits, then the extension of the file's name, else of its type. */
export function pastedImageName(file: { name?: string; type?: string }, now = new Date()): string {
  const stamp = `${two(now.getUTCFullYear() % 100)}${two(now.getUTCMonth() + 1)}${two(now.getUTCDate())}${two(now.getUTCHours())}${two(now.getUTCMinutes())}${two(now.getUTCSeconds())}`;
  const ext = extensionOfName(file.name) ?? extensionOfType(file.type);
  return `image_${stamp}_${randomHex(12)}${ext ? `.${ext}` : ''}`;
}

export function pastedImageFile(file: File, now = new Date()): File {
  return new File([file], pastedImageName(file, now), { type: file.type, lastModified: file.lastModified });
}

/** The clipboard's image files, renamed; other files are only logged. */
export function pastedImageFiles(files: readonly File[], now = new Date()): File[] {
  const images: File[] = [];
  for (const file of files) {
    if (file.type.startsWith('image/')) images.push(pastedImageFile(file, now));
    else console.warn(`Pasted file is not a supported image: ${file.name}`);
  }
  return images;
}
