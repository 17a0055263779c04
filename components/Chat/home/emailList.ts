import { isEmailAddress } from '@/components/Chat/dm';

export const BULK_ADD_MAX = 50;

/**
 * The addresses of a pasted list: split at commas, semicolons, white space, or taken from between angle brackets;
 * lower-cased, each once. A list is two or more valid addresses; anything less is not one.
 */
export function parseEmailList(text: string): string[] {
  const bracketed = [...text.matchAll(/<([^<>]+)>/g)].map((m) => m[1]);
  const parts = bracketed.length > 0 ? bracketed : text.split(/[,;\s]+/);
  const seen = new Set<string>();
  for (const part of parts) {
    const address = part.trim().toLowerCase();
    if (isEmailAddress(address)) seen.add(address);
  }
  const addresses = [...seen];
  return addresses.length >= 2 ? addresses : [];
}
