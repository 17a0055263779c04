import { createHash, randomBytes, randomUUID } from 'node:crypto';

import { createTokenSigner, type TokenSigner } from './jwt';

// The identity side of the local service: people by e-mail, cookie sessions per browser, and the OAuth-style
// codes and rotating refresh tokens of the token path. All in memory; reset puts it back empty.

export const MAX_SESSIONS_PER_BROWSER = 3;
export const ACCESS_TOKEN_SECONDS = 900;
const CODE_TTL_MS = 5 * 60 * 1000;
const PENDING_LOGIN_TTL_MS = 15 * 60 * 1000;

export interface Person {
  subject: string;
  userId: string;
  email: string;
  name: string;
  emailVerified: boolean;
  upserts: number;
}

export interface CookieSession {
  sessionId: string;
  subject: string;
}

export interface PendingLogin {
  returnTo: string;
  addAccount: boolean;
  loginHint?: string;
  expires: number;
}

export interface AuthCode {
  clientId: string;
  redirectUri: string;
  challenge: string;
  subject: string;
  expires: number;
}

export interface RefreshToken {
  clientId: string;
  subject: string;
  sid: string;
  used: boolean;
}

export type UsersMode = 'ACCOUNT_DELETED' | 'restricted' | 'waitlisted' | 'email_not_allowed' | 'EMAIL_NOT_VERIFIED' | null;

const token = (bytes = 24) => randomBytes(bytes).toString('base64url');

export class IdentityState {
  signer: TokenSigner = createTokenSigner();
  people = new Map<string, Person>();
  browsers = new Map<string, CookieSession[]>();
  pendingLogins = new Map<string, PendingLogin>();
  codes = new Map<string, AuthCode>();
  refreshTokens = new Map<string, RefreshToken>();
  revokedSids = new Set<string>();
  usersMode: UsersMode = null;

  reset(): void {
    this.people.clear();
    this.browsers.clear();
    this.pendingLogins.clear();
    this.codes.clear();
    this.refreshTokens.clear();
    this.revokedSids.clear();
    this.usersMode = null;
  }

  /** A person known before anyone signs in (the seeded team), with a fixed user id. */
  addKnownPerson(known: { userId: string; email: string; name: string }): Person {
    const person: Person = {
      subject: `user_${known.userId.replace(/-/g, '').slice(0, 24)}`,
      userId: known.userId,
      email: known.email.trim().toLowerCase(),
      name: known.name,
      emailVerified: true,
      upserts: 0,
    };
    this.people.set(person.subject, person);
    return person;
  }

  personByEmail(email: string): Person {
    const normal = email.trim().toLowerCase();
    for (const person of this.people.values()) if (person.email === normal) return person;
    const person: Person = {
      subject: `user_${randomBytes(12).toString('hex')}`,
      userId: randomUUID(),
      email: normal,
      name: normal.split('@')[0],
      emailVerified: true,
      upserts: 0,
    };
    this.people.set(person.subject, person);
    return person;
  }

  newPendingLogin(login: Omit<PendingLogin, 'expires'>): string {
    const state = token();
    this.pendingLogins.set(state, { ...login, expires: Date.now() + PENDING_LOGIN_TTL_MS });
    return state;
  }

  takePendingLogin(state: string): PendingLogin | undefined {
    const login = this.pendingLogins.get(state);
    this.pendingLogins.delete(state);
    return login && login.expires > Date.now() ? login : undefined;
  }

  sessionsOf(browserId: string | undefined): CookieSession[] {
    return browserId ? (this.browsers.get(browserId) ?? []) : [];
  }

  // Signing in again to a person already here replaces that session; a new person needs a free place.
  addSession(browserId: string, subject: string): CookieSession | 'account_limit' {
    const sessions = this.sessionsOf(browserId).filter((s) => s.subject !== subject);
    if (sessions.length >= MAX_SESSIONS_PER_BROWSER) return 'account_limit';
    const session = { sessionId: token(18), subject };
    this.browsers.set(browserId, [...sessions, session]);
    return session;
  }

  removeSession(browserId: string | undefined, sessionId: string): boolean {
    const sessions = this.sessionsOf(browserId);
    const left = sessions.filter((s) => s.sessionId !== sessionId);
    if (browserId) this.browsers.set(browserId, left);
    return left.length !== sessions.length;
  }

  accessToken(claims: { iss: string; sub: string; sid: string; client_id?: string }): string {
    const now = Math.floor(Date.now() / 1000);
    return this.signer.sign({ ...claims, iat: now, exp: now + ACCESS_TOKEN_SECONDS });
  }

  issueCode(code: Omit<AuthCode, 'expires'>): string {
    const value = token();
    this.codes.set(value, { ...code, expires: Date.now() + CODE_TTL_MS });
    return value;
  }

  // One use only, PKCE S256 checked against the verifier.
  redeemCode(value: string, clientId: string, verifier: string): AuthCode | undefined {
    const code = this.codes.get(value);
    this.codes.delete(value);
    if (!code || code.expires <= Date.now() || code.clientId !== clientId) return undefined;
    const challenge = createHash('sha256').update(verifier).digest('base64url');
    return challenge === code.challenge ? code : undefined;
  }

  issueRefreshToken(clientId: string, subject: string, sid: string): string {
    const value = token(32);
    this.refreshTokens.set(value, { clientId, subject, sid, used: false });
    return value;
  }

  // Rotation: a refresh token works once; presenting a used one ends its whole session.
  rotateRefreshToken(value: string, clientId: string): RefreshToken | undefined {
    const record = this.refreshTokens.get(value);
    if (!record || record.clientId !== clientId || this.revokedSids.has(record.sid)) return undefined;
    if (record.used) {
      this.revokedSids.add(record.sid);
      return undefined;
    }
    record.used = true;
    return record;
  }
}
