import { TARGET_SAMPLE_RATE } from './constants';

// Down-sampling by a fractional window average: every output sample averages the input over its own time span,
// with the samples at the edges weighted by how much of them falls inside. A whole-number group size would send a
// 44.1 kHz source about 9 % fast; a ratio of exactly 3 (48 kHz) gives plain groups of three.
export function downsample(input: Float32Array, inputRate: number, outputRate: number = TARGET_SAMPLE_RATE): Float32Array {
  if (inputRate === outputRate) return input;
  const ratio = inputRate / outputRate;
  const length = Math.floor(input.length / ratio);
  const output = new Float32Array(length);
  for (let i = 0; i < length; i += 1) {
    const start = i * ratio;
    const end = start + ratio;
    let sum = 0;
    let weight = 0;
    for (let k = Math.floor(start); k < end && k < input.length; k += 1) {
      const w = Math.min(k + 1, end) - Math.max(k, start);
      if (w <= 0) continue;
      sum += input[k] * w;
      weight += w;
    }
    output[i] = weight > 0 ? sum / weight : 0;
  }
  return output;
}

export function rootMeanSquare(samples: Float32Array): number {
  if (samples.length === 0) return 0;
  let sum = 0;
  for (let i = 0; i < samples.length; i += 1) sum += samples[i] * samples[i];
  return Math.sqrt(sum / samples.length);
}

/** Signed 16-bit little-endian PCM of samples clamped to -1..1. */
export function floatToPcm16(samples: Float32Array): Uint8Array {
  const bytes = new Uint8Array(samples.length * 2);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < samples.length; i += 1) {
    const s = Math.max(-1, Math.min(1, samples[i]));
    view.setInt16(i * 2, s < 0 ? Math.round(s * 32768) : Math.round(s * 32767), true);
  }
  return bytes;
}

const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
const LOOKUP = (() => {
  const table = new Int16Array(128).fill(-1);
  for (let i = 0; i < ALPHABET.length; i += 1) table[ALPHABET.charCodeAt(i)] = i;
  return table;
})();

export function bytesToBase64(bytes: Uint8Array): string {
  let out = '';
  let i = 0;
  for (; i + 2 < bytes.length; i += 3) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    out += ALPHABET[n >> 18] + ALPHABET[(n >> 12) & 63] + ALPHABET[(n >> 6) & 63] + ALPHABET[n & 63];
  }
  const rest = bytes.length - i;
  if (rest === 1) {
    const n = bytes[i] << 16;
    out += `${ALPHABET[n >> 18]}${ALPHABET[(n >> 12) & 63]}==`;
  } else if (rest === 2) {
    const n = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += `${ALPHABET[n >> 18]}${ALPHABET[(n >> 12) & 63]}${ALPHABET[(n >> 6) & 63]}=`;
  }
  return out;
}

/** Decodes standard Base64; characters outside the alphabet (line breaks, blanks) are skipped. */
export function base64ToBytes(text: string): Uint8Array {
  const clean: number[] = [];
  for (let i = 0; i < text.length; i += 1) {
    const code = text.charCodeAt(i);
    if (code === 61) break;
    const value = code < 128 ? LOOKUP[code] : -1;
    if (value >= 0) clean.push(value);
  }
  const bytes = new Uint8Array(Math.floor((clean.length * 6) / 8));
  let buffer = 0;
  let bits = 0;
  let j = 0;
  for (const value of clean) {
    buffer = (buffer << 6) | value;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes[j++] = (buffer >> bits) & 0xff;
    }
  }
  return bytes;
}

/** 16-bit little-endian PCM in Base64 to samples in -1..1 (divided by 32768). */
export function decodePcm16Base64(data: string): Float32Array {
  const bytes = base64ToBytes(data);
  const count = Math.floor(bytes.length / 2);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const samples = new Float32Array(count);
  for (let i = 0; i < count; i += 1) samples[i] = view.getInt16(i * 2, true) / 32768;
  return samples;
}

export interface EncodedBlock {
  data: string;
  level: number;
  sampleCount: number;
}

/** One processing block of channel 0 at the device rate, made ready for the wire. */
export function encodeCaptureBlock(channel: Float32Array, deviceRate: number): EncodedBlock {
  const samples = downsample(channel, deviceRate);
  return { data: bytesToBase64(floatToPcm16(samples)), level: rootMeanSquare(samples), sampleCount: samples.length };
}
