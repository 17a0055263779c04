import type { IconName } from '@/components/kit/icons';

/** The icon of a saved file, by its MIME type. */
export function outputFileIcon(mime: string | null | undefined): IconName {
  const type = (mime ?? '').toLowerCase();
  if (type === 'application/pdf') return 'pdf-file';
  if (type.startsWith('image/')) return 'image';
  if (type === 'text/markdown') return 'md-file';
  if (type === 'text/csv') return 'csv-file';
  if (type === 'text/html') return 'html-file';
  if (type.startsWith('text/') || type === 'application/json') return 'text-file';
  return 'file';
}
