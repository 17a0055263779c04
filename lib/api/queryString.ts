// Query strings of the service's API, built the way the qs library does with `arrayFormat: 'repeat'`: keys in
// insertion order, undefined values left out, null as an empty value, arrays repeated once per element, and every
// character outside A-Z a-z 0-9 - . _ ~ percent-encoded (UTF-8).

export type QueryValue = string | number | boolean | null | undefined | readonly (string | number | boolean)[];
export type QueryParams = Record<string, QueryValue>;

function encode(text: string): string {
  return encodeURIComponent(text).replace(/[!'()*]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`);
}

export function stringifyQuery(params: QueryParams): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined) continue;
    if (Array.isArray(value)) {
      for (const item of value) if (item !== undefined) parts.push(`${encode(key)}=${encode(String(item))}`);
    } else {
      parts.push(`${encode(key)}=${value === null ? '' : encode(String(value))}`);
    }
  }
  return parts.join('&');
}

/** The path with its query string; no "?" when nothing is left to send. */
export function withQuery(path: string, params: QueryParams): string {
  const query = stringifyQuery(params);
  return query ? `${path}?${query}` : path;
}
