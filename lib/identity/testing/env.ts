import { webcrypto } from 'node:crypto';
import { TextDecoder, TextEncoder } from 'node:util';
import v8 from 'node:v8';

// What the identity tests need of a browser that jsdom lacks: Web Crypto, text coders and structured cloning
// (for fake-indexeddb). Imported before anything else by each identity test file.

const g = globalThis as Record<string, unknown>;
if (!(globalThis.crypto as Crypto | undefined)?.subtle) {
  Object.defineProperty(globalThis, 'crypto', { value: webcrypto, configurable: true });
}
if (typeof g.TextEncoder !== 'function') g.TextEncoder = TextEncoder;
if (typeof g.TextDecoder !== 'function') g.TextDecoder = TextDecoder;
if (typeof g.structuredClone !== 'function') {
  // CryptoKey objects do not pass through v8 serialisation; keep them by reference.
  g.structuredClone = (value: unknown) =>
    typeof value === 'object' && value !== null && value.constructor?.name === 'CryptoKey' ? value : v8.deserialize(v8.serialize(value));
}

// A JWT with the given payload; the signature is not checked by the client.
export function fakeJwt(payload: Record<string, unknown>): string {
  const enc = (v: unknown) => Buffer.from(JSON.stringify(v)).toString('base64url');
  return `${enc({ alg: 'RS256', typ: 'JWT' })}.${enc(payload)}.sig`;
}
