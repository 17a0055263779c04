import { randomBytes } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';

import { BadRequest, readJson, sendEmpty, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import { ACCESS_TOKEN_SECONDS, IdentityState, type Person, type UsersMode } from '../auth/identity';
import {
  bearerToken,
  isLocalPath,
  readCookie,
  readForm,
  redirect,
  requestOrigin,
  SESSION_COOKIE,
  sendSignInPage,
  sessionCookie,
} from '../auth/web';

// Cookie sign-in for browsers: the service holds one session per signed-in person in an HttpOnly cookie, at most
// three per browser, and hands out short-lived access tokens per session. Also the user upsert and the
// token-path session logout, which every sign-in path reaches with a bearer token.

export const SIGN_IN_PATH = '/auth/sign-in';

interface LoginRequest {
  return_to?: unknown;
  add_account?: unknown;
  login_hint?: unknown;
}

export const USERS_MODES: Record<Exclude<UsersMode, null>, { error: string; code: string }> = {
  ACCOUNT_DELETED: { error: 'This account was deleted.', code: 'ACCOUNT_DELETED' },
  restricted: { error: 'This account is disabled.', code: 'ACCOUNT_DISABLED' },
  waitlisted: { error: 'This account is on the waitlist.', code: 'ACCOUNT_WAITLISTED' },
  email_not_allowed: { error: 'This e-mail address is not allowed here.', code: 'ACCOUNT_EMAIL_NOT_ALLOWED' },
  EMAIL_NOT_VERIFIED: { error: 'Please verify your email.', code: 'EMAIL_NOT_VERIFIED' },
};

function requireXhr(req: IncomingMessage, res: ServerResponse): boolean {
  if (req.headers['x-requested-with'] === 'corvessa') return true;
  sendError(res, 403, { error: 'csrf_check_failed', code: 'csrf_check_failed' });
  return false;
}

export function registerAuthRoutes({ state, router, origin }: ServiceContext, identity: IdentityState): void {
  state.onReset(() => identity.reset());

  const issuerOf = (req: IncomingMessage) => `${requestOrigin(req, origin())}/auth`;
  const browserOf = (req: IncomingMessage) => readCookie(req, SESSION_COOKIE);
  const accountOf = (person: Person, sessionId: string) => ({
    session_id: sessionId,
    account_id: person.subject,
    name: person.name,
    email: person.email,
    email_verified: person.emailVerified,
    picture: '',
  });

  router.post('/api/v1/auth/login', async ({ req, res }) => {
    if (!requireXhr(req, res)) return;
    const body = (await readJson<LoginRequest>(req)) ?? {};
    const returnTo = body.return_to ?? '/';
    if (!isLocalPath(returnTo)) throw new BadRequest('return_to must be a path of this site');
    const loginState = identity.newPendingLogin({
      returnTo,
      addAccount: body.add_account === true,
      loginHint: typeof body.login_hint === 'string' ? body.login_hint : undefined,
    });
    const url = new URL(SIGN_IN_PATH, requestOrigin(req, origin()));
    url.searchParams.set('state', loginState);
    sendJson(res, 200, { authorization_url: url.toString() });
  });

  router.get(SIGN_IN_PATH, ({ url, res }) => {
    const loginState = url.searchParams.get('state') ?? '';
    const pending = identity.pendingLogins.get(loginState);
    if (!pending) {
      sendError(res, 400, { error: 'This sign-in link has expired.', code: 'invalid_state' });
      return;
    }
    sendSignInPage(res, SIGN_IN_PATH, { state: loginState }, pending.loginHint);
  });

  router.post(SIGN_IN_PATH, async ({ req, res }) => {
    const form = await readForm(req);
    const pending = identity.takePendingLogin(form.get('state') ?? '');
    const email = (form.get('email') ?? '').trim();
    if (!pending || !email.includes('@')) {
      sendError(res, 400, { error: 'This sign-in link has expired.', code: 'invalid_state' });
      return;
    }
    const person = identity.personByEmail(email);
    let browserId = browserOf(req);
    const headers: Record<string, string> = {};
    if (!browserId || !identity.browsers.has(browserId)) {
      browserId = randomBytes(24).toString('base64url');
      headers['Set-Cookie'] = sessionCookie(browserId);
    }
    const target = new URL('/login', requestOrigin(req, origin()));
    const session = identity.addSession(browserId, person.subject);
    if (session === 'account_limit') target.searchParams.set('auth_error', 'account_limit');
    else target.searchParams.set('session_id', session.sessionId);
    target.searchParams.set('return_to', pending.returnTo);
    redirect(res, target.pathname + target.search, headers);
  });

  router.get('/api/v1/auth/accounts', ({ req, res }) => {
    const accounts = identity
      .sessionsOf(browserOf(req))
      .map((s) => {
        const person = identity.people.get(s.subject);
        return person ? accountOf(person, s.sessionId) : undefined;
      })
      .filter(Boolean);
    sendJson(res, 200, { accounts });
  });

  // Whether this browser holds a live session, without naming it: the public pages ask before they load anything
  // that must not see signed-in visitors.
  router.get('/api/v1/auth/session-presence', ({ req, res }) => {
    sendJson(res, 200, { present: identity.sessionsOf(browserOf(req)).length > 0 });
  });

  const activeSession = (req: IncomingMessage) => {
    const sessionId = req.headers['x-active-session'];
    return identity.sessionsOf(browserOf(req)).find((s) => s.sessionId === sessionId);
  };

  router.post('/api/v1/auth/refresh', ({ req, res }) => {
    if (!requireXhr(req, res)) return;
    const session = activeSession(req);
    if (!session) {
      sendError(res, 401, { error: 'invalid_session', code: 'invalid_session' });
      return;
    }
    const accessToken = identity.accessToken({ iss: issuerOf(req), sub: session.subject, sid: session.sessionId });
    sendJson(res, 200, { access_token: accessToken, expires_in: ACCESS_TOKEN_SECONDS });
  });

  router.post('/api/v1/auth/logout', ({ req, res }) => {
    if (!requireXhr(req, res)) return;
    const session = activeSession(req);
    const revoked = session ? identity.removeSession(browserOf(req), session.sessionId) : false;
    sendJson(res, 200, { revoked });
  });

  const personOfToken = (req: IncomingMessage): { person: Person; claims: Record<string, unknown> } | undefined => {
    const raw = bearerToken(req);
    const claims = raw ? identity.signer.verify(raw) : undefined;
    if (!claims || typeof claims.sid !== 'string' || identity.revokedSids.has(claims.sid)) return undefined;
    const person = identity.people.get(String(claims.sub));
    return person ? { person, claims } : undefined;
  };

  router.put('/api/v1/users', ({ req, res }) => {
    const found = personOfToken(req);
    if (!found) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    if (identity.usersMode) {
      const { error, code } = USERS_MODES[identity.usersMode];
      sendError(res, 403, { error, code, data: { account_subject: 'current' } });
      return;
    }
    const { person } = found;
    person.upserts += 1;
    sendJson(res, 200, {
      success: true,
      user: { id: person.userId, email: person.email, name: person.name, picture: null },
      show_welcome: person.upserts === 1,
    });
  });

  router.post('/api/v1/auth-sessions/logout', ({ req, res }) => {
    const found = personOfToken(req);
    if (!found) {
      sendError(res, 401, { error: 'Please log in again.', code: 'invalid_token' });
      return;
    }
    identity.revokedSids.add(String(found.claims.sid));
    sendEmpty(res);
  });

  router.put('/__local/users-mode', async ({ req, res }) => {
    const { mode } = (await readJson<{ mode?: unknown }>(req)) ?? {};
    if (mode !== null && !(typeof mode === 'string' && mode in USERS_MODES)) {
      throw new BadRequest(`mode must be one of ${Object.keys(USERS_MODES).join(', ')} or null`);
    }
    identity.usersMode = mode as UsersMode;
    sendJson(res, 200, { mode });
  });
}
