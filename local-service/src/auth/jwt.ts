import { createPrivateKey, generateKeyPairSync, randomBytes, sign, verify, type KeyObject } from 'node:crypto';

// Access tokens are ES256 JWTs signed with a key pair made when the service starts: no secret is built in, and a
// restart voids every token it handed out.

export interface TokenSigner {
  sign(claims: Record<string, unknown>): string;
  verify(token: string): Record<string, unknown> | undefined;
}

const b64url = (data: Buffer | string) => Buffer.from(data).toString('base64url');

export function createTokenSigner(): TokenSigner {
  const { privateKey, publicKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
  const kid = randomBytes(8).toString('hex');
  const key: KeyObject = createPrivateKey(privateKey.export({ format: 'pem', type: 'pkcs8' }));
  return {
    sign(claims) {
      const head = b64url(JSON.stringify({ alg: 'ES256', typ: 'JWT', kid }));
      const body = b64url(JSON.stringify(claims));
      const signature = sign('sha256', Buffer.from(`${head}.${body}`), { key, dsaEncoding: 'ieee-p1363' });
      return `${head}.${body}.${b64url(signature)}`;
    },
    verify(token) {
      const parts = token.split('.');
      if (parts.length !== 3) return undefined;
      const [head, body, signature] = parts;
      try {
        const header = JSON.parse(Buffer.from(head, 'base64url').toString('utf8')) as { alg?: string; kid?: string };
        if (header.alg !== 'ES256' || header.kid !== kid) return undefined;
        const ok = verify('sha256', Buffer.from(`${head}.${body}`), { key: publicKey, dsaEncoding: 'ieee-p1363' }, Buffer.from(signature, 'base64url'));
        if (!ok) return undefined;
        const claims = JSON.parse(Buffer.from(body, 'base64url').toString('utf8')) as Record<string, unknown>;
        if (typeof claims.exp !== 'number' || claims.exp * 1000 <= Date.now()) return undefined;
        return claims;
      } catch {
        return undefined;
      }
    },
  };
}
