import { FetchError } from '@/lib/api';
import { MAX_QUERY_RETRIES } from './constants';

/** k = failures so far, counted from 0. */
export function shouldRetryQuery(failureCount: number, error: unknown): boolean {
  if (failureCount >= MAX_QUERY_RETRIES) return false;
  if (!(error instanceof FetchError)) return false;
  const status = error.statusCode;
  if (typeof status === 'number') return status >= 500 && status <= 599;
  return error.isNetworkError === true;
}

export function queryRetryDelay(failureCount: number): number {
  return Math.min(1000 * 2 ** failureCount, 10000);
}
