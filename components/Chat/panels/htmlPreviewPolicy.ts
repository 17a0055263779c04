// The rules a previewed page runs under. The frame has an opaque origin (no allow-same-origin): its scripts run but
// cannot reach this page, its storage, cookies or token. The policy element, placed before anything the page
// authored, lets it load what it needs over https and forbids form submission and plugins.

export const CODE_PREVIEW_SANDBOX = 'allow-scripts allow-forms';

export const CODE_PREVIEW_CSP_META =
  '<meta data-corvessa-csp http-equiv="Content-Security-Policy" content="default-src https: wss: \'unsafe-inline\' \'unsafe-eval\' data: blob:; connect-src https: wss:; form-action \'none\'; object-src \'none\';">';

// A byte-order mark, white space and an XML declaration may come before the doctype; the policy goes right after it
// so the page keeps its standards mode.
const LEADING_DOCTYPE = /^\uFEFF?\s*(?:<\?xml[^>]*\?>\s*)?<!doctype[^>]*>/i;

export function withPreviewPolicy(html: string): string {
  const doctype = LEADING_DOCTYPE.exec(html);
  const at = doctype ? doctype[0].length : 0;
  return html.slice(0, at) + CODE_PREVIEW_CSP_META + html.slice(at);
}
