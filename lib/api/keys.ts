import camelCase from 'lodash/camelCase';
import snakeCase from 'lodash/snakeCase';

// Wire keys are snake_case, client keys camelCase. UUID keys (maps by id) are never rewritten, and the values
// under "reactions" (keyed by emoji and user) and under caller-named opaque keys stay exactly as received.

const UUID_KEY = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const ALWAYS_OPAQUE = 'reactions';

export interface CamelCaseOptions {
  opaqueKeys?: ReadonlySet<string> | readonly string[];
}

export function isPrimitive(value: unknown): value is string | number | boolean {
  return typeof value === 'string' || typeof value === 'number' || typeof value === 'boolean';
}

function isUuid(key: string): boolean {
  return UUID_KEY.test(key);
}

// The same few keys come back in every reply and realtime event, and lodash's conversion is slow: remember the
// answers, forgetting them all when the table is full (keys from the wire are not a closed set).
const MEMO_LIMIT = 2000;

function memoized(convert: (key: string) => string): (key: string) => string {
  const memo = new Map<string, string>();
  return (key) => {
    let out = memo.get(key);
    if (out === undefined) {
      out = convert(key);
      if (memo.size >= MEMO_LIMIT) memo.clear();
      memo.set(key, out);
    }
    return out;
  };
}

const toCamelKey = memoized((key) => (!isUuid(key) && key.includes('_') ? camelCase(key) : key));

const toSnakeKey = memoized((key) => (!isUuid(key) && /[a-z][A-Z]/.test(key) ? snakeCase(key) : key));

export function keysToCamelCase<T = unknown>(value: unknown, options: CamelCaseOptions = {}): T {
  const opaque = new Set<string>(options.opaqueKeys ?? []);
  const convert = (input: unknown): unknown => {
    if (input === null || typeof input !== 'object') return input;
    if (Array.isArray(input)) return input.map(convert);
    const out: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(input)) {
      out[toCamelKey(key)] = key === ALWAYS_OPAQUE || opaque.has(key) ? inner : convert(inner);
    }
    return out;
  };
  return convert(value) as T;
}

export function keysToSnakeCase<T = unknown>(value: unknown): T {
  const convert = (input: unknown): unknown => {
    if (input === null || typeof input !== 'object') return input;
    if (Array.isArray(input)) return input.map(convert);
    const out: Record<string, unknown> = {};
    for (const [key, inner] of Object.entries(input)) out[toSnakeKey(key)] = convert(inner);
    return out;
  };
  return convert(value) as T;
}
