import { createHash, createPrivateKey, createPublicKey, sign, verify, type KeyObject } from 'node:crypto';

// minisign in its own file formats: the secret key is an unencrypted minisign secret-key file (as the shell's
// test-key tool and `minisign -G -W` write it), signatures are prehashed ("ED": Ed25519 over BLAKE2b-512 of the
// file) with a trusted comment covered by the global signature.

export interface SigningKey {
  keyId: Buffer; // 8 bytes
  privateKey: KeyObject;
  publicKey: KeyObject;
}

// PKCS#8 wrapping of a raw 32-byte Ed25519 seed.
const PKCS8_ED25519_PREFIX = Buffer.from('302e020100300506032b657004220420', 'hex');

function lines(text: string): string[] {
  return text.split('\n').map((line) => line.replace(/\r$/, ''));
}

export function parseSecretKey(fileText: string): SigningKey {
  const [comment, line] = lines(fileText);
  if (!comment?.startsWith('untrusted comment:') || !line) throw new Error('not a minisign secret key file');
  const raw = Buffer.from(line, 'base64');
  // "Ed", key derivation (none), "B2", salt (32), ops and memory limits (8 + 8), key id (8), secret key (64), checksum (32)
  if (raw.length !== 158 || raw.toString('latin1', 0, 2) !== 'Ed' || raw.toString('latin1', 4, 6) !== 'B2') {
    throw new Error('not an Ed25519 minisign secret key');
  }
  if (raw[2] !== 0 || raw[3] !== 0) throw new Error('the secret key is encrypted; the local service needs an unencrypted one');
  const keyId = raw.subarray(54, 62);
  const secret = raw.subarray(62, 126);
  // The file's checksum is BLAKE2b-256, which node:crypto lacks; the key is checked against its own public half.
  const privateKey = createPrivateKey({ key: Buffer.concat([PKCS8_ED25519_PREFIX, secret.subarray(0, 32)]), format: 'der', type: 'pkcs8' });
  const publicKey = createPublicKey(privateKey);
  const derived = publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  if (!derived.equals(secret.subarray(32, 64))) throw new Error('the secret key does not hold its own public key');
  return { keyId: Buffer.from(keyId), privateKey, publicKey };
}

// The public-key file of a signing key.
export function publicKeyFile(key: SigningKey): string {
  const raw = key.publicKey.export({ format: 'der', type: 'spki' }).subarray(-32);
  const id = Buffer.from(key.keyId).reverse().toString('hex').toUpperCase();
  return `untrusted comment: minisign public key ${id}\n${Buffer.concat([Buffer.from('Ed'), key.keyId, raw]).toString('base64')}\n`;
}

// The signature file of `data`.
export function signFile(key: SigningKey, data: Buffer, trustedComment: string): string {
  if (/[\r\n]/.test(trustedComment)) throw new Error('a trusted comment is one line');
  const hash = createHash('blake2b512').update(data).digest();
  const signature = sign(null, hash, key.privateKey);
  const global = sign(null, Buffer.concat([signature, Buffer.from(trustedComment, 'utf8')]), key.privateKey);
  return [
    'untrusted comment: signature from the local service update key',
    Buffer.concat([Buffer.from('ED'), key.keyId, signature]).toString('base64'),
    `trusted comment: ${trustedComment}`,
    global.toString('base64'),
    '',
  ].join('\n');
}

// Verifies a signature file as the updater does (used by the service's own tests).
export function verifyFile(publicKey: KeyObject, keyId: Buffer, data: Buffer, signatureFile: string): boolean {
  const [, sigLine, commentLine, globalLine] = lines(signatureFile);
  const sig = Buffer.from(sigLine ?? '', 'base64');
  if (sig.length !== 74 || !sig.subarray(2, 10).equals(keyId) || !commentLine?.startsWith('trusted comment: ')) return false;
  const prehashed = sig.toString('latin1', 0, 2) === 'ED';
  const message = prehashed ? createHash('blake2b512').update(data).digest() : data;
  if (!verify(null, message, publicKey, sig.subarray(10))) return false;
  const comment = Buffer.from(commentLine.slice('trusted comment: '.length), 'utf8');
  return verify(null, Buffer.concat([sig.subarray(10), comment]), publicKey, Buffer.from(globalLine ?? '', 'base64'));
}
