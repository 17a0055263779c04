import { base64ToBytes, bytesToBase64, decodePcm16Base64, downsample, encodeCaptureBlock, floatToPcm16 } from './pcm';

const sine = (rate: number, frequency: number, count: number) =>
  Float32Array.from({ length: count }, (_, i) => 0.5 * Math.sin((2 * Math.PI * frequency * i) / rate));

// Frequency from the rising zero crossings, interpolated between samples.
function measuredFrequency(samples: Float32Array, rate: number): number {
  const crossings: number[] = [];
  for (let i = 1; i < samples.length; i += 1) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push(i - 1 + samples[i - 1] / (samples[i - 1] - samples[i]));
  }
  const periods = crossings.length - 1;
  return (periods * rate) / (crossings[crossings.length - 1] - crossings[0]);
}

describe('down-sampling to 16 kHz', () => {
  test.each([
    [48000, 1365],
    [44100, 1486],
    [32000, 2048],
    [16000, 4096],
  ])('a 4096-frame block at %i Hz gives %i samples', (rate, expected) => {
    expect(encodeCaptureBlock(new Float32Array(4096), rate).sampleCount).toBe(expected);
  });

  test.each([44100, 48000, 22050])('a 440 Hz sine recorded at %i Hz is still 440 Hz at 16 kHz', (rate) => {
    const out = downsample(sine(rate, 440, rate), rate, 16000);
    expect(out.length).toBe(16000);
    expect(measuredFrequency(out, 16000)).toBeCloseTo(440, 0);
  });

  test('48 kHz averages plain groups of three', () => {
    expect(Array.from(downsample(Float32Array.from([0.3, 0.6, 0.9, -0.3, -0.3, -0.3]), 48000))).toEqual([
      expect.closeTo(0.6, 6),
      expect.closeTo(-0.3, 6),
    ]);
  });
});

describe('PCM16 and Base64', () => {
  test.each([
    [1, [0xff, 0x7f]],
    [-1, [0x00, 0x80]],
    [2, [0xff, 0x7f]],
    [-3, [0x00, 0x80]],
    [0, [0, 0]],
    [0.5, [0x00, 0x40]],
  ])('sample %p is stored little-endian as %j', (sample, bytes) => {
    expect(Array.from(floatToPcm16(Float32Array.of(sample)))).toEqual(bytes);
  });

  test.each([[[]], [[1]], [[1, 2]], [[1, 2, 3]], [[0, 255, 128, 7, 64]]])('bytes %j survive Base64 like the platform encodes them', (list) => {
    const bytes = Uint8Array.from(list);
    const text = bytesToBase64(bytes);
    expect(text).toBe(Buffer.from(bytes).toString('base64'));
    expect(Array.from(base64ToBytes(text))).toEqual(list);
  });

  test('24 kHz frames from the service decode to samples divided by 32768', () => {
    const wire = Buffer.from(Int16Array.of(16384, -32768, 32767).buffer).toString('base64');
    expect(Array.from(decodePcm16Base64(wire))).toEqual([0.5, -1, 32767 / 32768]);
  });
});
