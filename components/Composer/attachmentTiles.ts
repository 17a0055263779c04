import { ATTACHMENT_FILE_TILE_WIDTH, ATTACHMENT_TILE_HEIGHT, type ComposerAttachment } from '@/lib/composer';

// How the attachment strip lays its tiles out: media tiles square, file and folder tiles a fixed width, packed into
// rows of the strip's width.

export const TILE_GAP = 8;
export const MAX_VISIBLE_ROWS = 5;

const MEDIA_EXTENSIONS = new Set(['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'heic', 'heif', 'avif', 'svg', 'mp4', 'mov', 'webm', 'm4v', 'avi', 'mkv']);

export function extensionOf(fileName: string): string {
  const base = fileName.split(/[/\\]/).pop() ?? '';
  const dot = base.lastIndexOf('.');
  return dot > 0 && dot < base.length - 1 ? base.slice(dot + 1) : '';
}

export function isMediaAttachment(attachment: Pick<ComposerAttachment, 'fileName' | 'mimeType' | 'kind'>): boolean {
  if (attachment.kind === 'folder') return false;
  if (attachment.mimeType) return attachment.mimeType.startsWith('image/') || attachment.mimeType.startsWith('video/');
  return MEDIA_EXTENSIONS.has(extensionOf(attachment.fileName).toLowerCase());
}

export function tileWidth(attachment: Pick<ComposerAttachment, 'fileName' | 'mimeType' | 'kind'>): number {
  return isMediaAttachment(attachment) ? ATTACHMENT_TILE_HEIGHT : ATTACHMENT_FILE_TILE_WIDTH;
}

/** Tiles packed greedily into rows no wider than `width` (a tile wider than the row gets a row of its own). */
export function packRows<T>(items: readonly T[], widthOf: (item: T) => number, width: number, gap = TILE_GAP): T[][] {
  const rows: T[][] = [];
  let row: T[] = [];
  let used = 0;
  for (const item of items) {
    const w = widthOf(item);
    const needed = row.length === 0 ? w : used + gap + w;
    if (row.length > 0 && needed > width) {
      rows.push(row);
      row = [item];
      used = w;
    } else {
      row.push(item);
      used = needed;
    }
  }
  if (row.length > 0) rows.push(row);
  return rows;
}

/** The rows to draw of a scrolled area: the visible ones and one either side. */
export function visibleRowRange(scrollTop: number, viewport: number, rowCount: number, rowHeight = ATTACHMENT_TILE_HEIGHT, gap = TILE_GAP): [number, number] {
  const pitch = rowHeight + gap;
  const first = Math.max(0, Math.floor(scrollTop / pitch) - 1);
  const last = Math.min(rowCount, Math.ceil((scrollTop + viewport) / pitch) + 1);
  return [first, last];
}
