import type { DOMPurify } from 'dompurify';

// mermaid's own import of the sanitiser is pointed here (babel.config.js), so mermaid uses the instance the message
// view loaded instead of a second copy of the package: the bundler would otherwise move the sanitiser into the
// chunk every page loads, as it does with any module two lazy chunks share.
let current: DOMPurify | undefined;

export function handOverPurify(purify: DOMPurify): void {
  current = purify;
}

const handle = new Proxy({} as DOMPurify, {
  get(_target, key) {
    if (!current) throw new Error('The HTML sanitiser is not loaded');
    const value = (current as unknown as Record<PropertyKey, unknown>)[key];
    return typeof value === 'function' ? (value as (...args: unknown[]) => unknown).bind(current) : value;
  },
});

export default handle;
