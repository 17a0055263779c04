import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto';

// Signed links to a session's output files: the link names the file and its expiry and carries an HMAC of both
// under a key of this process, so it opens without a bearer token until it expires and cannot be bent to another
// file.

export const SIGNED_URL_TTL_MS = 10 * 60 * 1000;
export const FILE_LINK_PATH = '/api/v1/agent-session-files/';

export interface FileLink {
  workspaceId: string;
  sessionId: string;
  sequence: number;
  name: string;
  expiresAt: number;
}

export class FileSigner {
  private key = randomBytes(32);

  private mac(payload: string): Buffer {
    return createHmac('sha256', this.key).update(payload).digest();
  }

  sign(link: FileLink): string {
    const payload = Buffer.from(JSON.stringify([link.workspaceId, link.sessionId, link.sequence, link.name, link.expiresAt])).toString('base64url');
    return `${payload}.${this.mac(payload).toString('base64url')}`;
  }

  /** The link a token stands for, when its signature holds and it has not expired. */
  verify(token: string, now = Date.now()): FileLink | undefined {
    const dot = token.indexOf('.');
    if (dot <= 0) return undefined;
    const payload = token.slice(0, dot);
    const given = Buffer.from(token.slice(dot + 1), 'base64url');
    const expected = this.mac(payload);
    if (given.length !== expected.length || !timingSafeEqual(given, expected)) return undefined;
    try {
      const [workspaceId, sessionId, sequence, name, expiresAt] = JSON.parse(Buffer.from(payload, 'base64url').toString('utf8')) as [string, string, number, string, number];
      if (typeof expiresAt !== 'number' || expiresAt <= now) return undefined;
      return { workspaceId, sessionId, sequence, name, expiresAt };
    } catch {
      return undefined;
    }
  }
}
