// Pasted address lists: "Ann <ann@x.io>, bob@y.io; carol@z.io" and the like.

/** At most this many people are added in one go. */
export const BULK_ADD_MAX = 50;

const EMAIL = /^[^\s@<>,;"]+@[^\s@<>,;"]+\.[^\s@<>,;".]+$/;

/** Text, "@", text, ".", text, without spaces. */
export function isEmailAddress(text: string): boolean {
  return EMAIL.test(text);
}

/**
 * Every valid address in the text, lower-cased, first occurrence kept. An address between angle brackets is taken
 * from inside them; the rest is split at commas, semicolons, spaces, new lines and tabs.
 */
export function extractEmailAddresses(text: string): string[] {
  const spaced = text.replace(/<([^<>]*)>/g, ' $1 ');
  const seen = new Set<string>();
  for (const part of spaced.split(/[,;\s]+/)) {
    const address = part.trim().toLowerCase();
    if (address && isEmailAddress(address)) seen.add(address);
  }
  return [...seen];
}

/** The text as a list of addresses when it holds two or more, else null. */
export function parseEmailList(text: string): string[] | null {
  const addresses = extractEmailAddresses(text);
  return addresses.length >= 2 ? addresses : null;
}

/**
 * The addresses of a list that are new (not already chosen), cut to the room left under the limit.
 * `dropped` counts the new ones that did not fit.
 */
export function newAddressesWithin(addresses: readonly string[], chosen: ReadonlySet<string>, alreadyPicked: number, max = BULK_ADD_MAX) {
  const fresh = addresses.filter((a) => !chosen.has(a));
  const room = Math.max(0, max - alreadyPicked);
  return { added: fresh.slice(0, room), dropped: Math.max(0, fresh.length - room), fresh: fresh.length };
}
