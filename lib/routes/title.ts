export const DOCUMENT_TITLE_BRAND = 'Corvessa';

export function formatDocumentTitle(pageName: string | null | undefined): string {
  const name = (pageName ?? '').trim();
  if (!name || name === DOCUMENT_TITLE_BRAND) return DOCUMENT_TITLE_BRAND;
  return `${name} · ${DOCUMENT_TITLE_BRAND}`;
}
