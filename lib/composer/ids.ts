// Client-made ids of sends: "<ms since the epoch>-<four-digit counter>-<random UUID>". The counter tells apart
// ids made in the same millisecond and restarts whenever the clock moves.

export interface EphemeralIdSource {
  now(): number;
  uuid(): string;
}

export function randomUuid(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  const bytes = new Uint8Array(16);
  if (typeof crypto !== 'undefined' && typeof crypto.getRandomValues === 'function') crypto.getRandomValues(bytes);
  else for (let i = 0; i < 16; i++) bytes[i] = Math.floor(Math.random() * 256);
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = [...bytes].map((b) => b.toString(16).padStart(2, '0')).join('');
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function createEphemeralIdGenerator(source: EphemeralIdSource = { now: () => Date.now(), uuid: randomUuid }): () => string {
  let lastMs: number | undefined;
  let counter = 0;
  return () => {
    const ms = source.now();
    if (ms === lastMs) counter += 1;
    else {
      lastMs = ms;
      counter = 0;
    }
    return `${ms}-${String(counter).padStart(4, '0')}-${source.uuid()}`;
  };
}

export const generateEphemeralId: () => string = createEphemeralIdGenerator();
