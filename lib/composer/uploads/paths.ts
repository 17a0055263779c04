import { versionedPath } from '@/lib/api';

import { randomUuid } from '../ids';
import { utf8DecodeStrict, utf8Encode } from '../utf8';

// Where composer uploads go and how a file's path becomes its attachment key. Folder-picker names are
// user-controlled, so besides empty and ".." segments the keys also lose "." segments, NUL characters and
// backslashes (read as separators), and can never climb out of their folder.

/** An operation of a room's file system on the service: /api/v1/fs/<roomId>/<operation>. */
export const roomFsPath = (roomId: string, operation: string): string => versionedPath(`/api/fs/${encodeURIComponent(roomId)}/${operation}`);

export const DEFAULT_UPLOAD_PATH = 'Uploads';
export const ATTACHMENT_UPLOAD_FOLDER = '.attachments';

const UUID4 = '[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}';
const ATTACHMENT_PATH_RE = new RegExp(`^/*${DEFAULT_UPLOAD_PATH}/\\${ATTACHMENT_UPLOAD_FOLDER}/${UUID4}(?:/|$)`, 'i');

/** A fresh folder for one batch: "Uploads/.attachments/<uuid>". */
export function createAttachmentUploadPath(uuid: () => string = randomUuid): string {
  return [DEFAULT_UPLOAD_PATH, ATTACHMENT_UPLOAD_FOLDER, uuid()].join('/');
}

/** Whether a path is such a folder or lies inside one. */
export function isAttachmentUploadPath(path: string): boolean {
  return ATTACHMENT_PATH_RE.test(path);
}

// Tab, LF, VT, FF, CR, space, NEL, NBSP, Ogham space, U+2000–U+200A, LS, PS, NNBSP, MMSP, ideographic space.
const TRIM_CHARS = '\\t\\n\\v\\f\\r \\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const TRIM_RE = new RegExp(`^[${TRIM_CHARS}]+|[${TRIM_CHARS}]+$`, 'g');

export function trimUploadText(text: string): string {
  return text.replace(TRIM_RE, '');
}

export const INVALID_PERCENT_ENCODING = 'upload path contains invalid UTF-8 percent encoding';

/**
 * "%XX" is one byte, everything else its UTF-8 bytes; a "%" without two hex digits leaves the text undecoded.
 * Bytes that are not UTF-8 throw.
 */
export function percentDecodeUploadPath(text: string): string {
  if (!text.includes('%')) return text;
  if (/%(?![0-9a-fA-F]{2})/.test(text)) return text;
  const bytes: number[] = [];
  for (let i = 0; i < text.length; ) {
    if (text[i] === '%') {
      bytes.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 3;
    } else {
      const char = String.fromCodePoint(text.codePointAt(i)!);
      bytes.push(...utf8Encode(char));
      i += char.length;
    }
  }
  const decoded = utf8DecodeStrict(bytes);
  if (decoded === null) throw new Error(INVALID_PERCENT_ENCODING);
  return decoded;
}

function segmentsOf(text: string): string[] {
  return text
    .replace(/\0/g, '')
    .split(/[/\\]/)
    .map(trimUploadText)
    .filter((s) => s !== '' && s !== '.' && s !== '..');
}

/** Decoded, trimmed, without leading "/" and without empty, "." and ".." segments; "" when nothing is left. */
export function normalizeUploadPath(path: string): string {
  return segmentsOf(trimUploadText(percentDecodeUploadPath(path))).join('/');
}

function decodeLeniently(text: string): string {
  try {
    return percentDecodeUploadPath(text);
  } catch {
    return text;
  }
}

/** The attachments-map key of a file: folder and name, each decoded and normalised, under one leading "/". */
export function attachmentPathKey(folder: string, fileName: string): string {
  const parts = [...segmentsOf(trimUploadText(decodeLeniently(folder))), ...segmentsOf(trimUploadText(decodeLeniently(fileName)))];
  return `/${parts.join('/')}`;
}

/** A stored path with one leading "/", as keys carry it. */
export function withLeadingSlash(path: string): string {
  return `/${path.replace(/^\/+/, '')}`;
}

/** The part of a name after its last slash or backslash. */
export function baseNameOf(name: string): string {
  const cut = Math.max(name.lastIndexOf('/'), name.lastIndexOf('\\'));
  return cut < 0 ? name : name.slice(cut + 1);
}
