import qs from 'qs';

// Query strings of the service's API: qs leaves undefined values out, sends null as an empty value, repeats an
// array's key once per element and percent-encodes the rest.

export type QueryValue = string | number | boolean | null | undefined | readonly (string | number | boolean)[];
export type QueryParams = Record<string, QueryValue>;

export function stringifyQuery(params: QueryParams): string {
  return qs.stringify(params, { arrayFormat: 'repeat' });
}

/** The path with its query string; no "?" when nothing is left to send. */
export function withQuery(path: string, params: QueryParams): string {
  const query = stringifyQuery(params);
  return query ? `${path}?${query}` : path;
}
