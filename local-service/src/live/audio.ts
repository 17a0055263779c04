// The echo: the client's 16 kHz PCM16 turned into the 24 kHz PCM16 a live answer is spoken at (linear
// interpolation), both little-endian and in Base64.

export function upsample16To24(data: string): string {
  const input = Buffer.from(data, 'base64');
  const count = Math.floor(input.length / 2);
  if (count === 0) return '';
  const outCount = Math.floor((count * 3) / 2);
  const output = Buffer.alloc(outCount * 2);
  for (let i = 0; i < outCount; i += 1) {
    const position = (i * 2) / 3;
    const k = Math.floor(position);
    const a = input.readInt16LE(k * 2);
    const b = k + 1 < count ? input.readInt16LE((k + 1) * 2) : a;
    output.writeInt16LE(Math.round(a + (b - a) * (position - k)), i * 2);
  }
  return output.toString('base64');
}
