import { randomBytes } from 'node:crypto';
import type { IncomingMessage } from 'node:http';

import { readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import type { IdentityState } from '../auth/identity';
import { readForm, redirect, requestOrigin, sendSignInPage } from '../auth/web';

// The token path's identity provider: an authorize page that takes an e-mail and returns a one-time code bound to
// a PKCE challenge, and an authenticate endpoint for codes and rotating refresh tokens.

const AUTHORIZE = '/user_management/authorize';
const CLIENT_ID = /^client_[A-Za-z0-9]+$/;

interface AuthenticateRequest {
  client_id?: unknown;
  grant_type?: unknown;
  code?: unknown;
  code_verifier?: unknown;
  refresh_token?: unknown;
}

export function registerWorkOSRoutes({ router, origin }: ServiceContext, identity: IdentityState): void {
  const issuer = (req: IncomingMessage, clientId: string) => `${requestOrigin(req, origin())}/user_management/${clientId}`;

  router.get(AUTHORIZE, ({ url, res }) => {
    const q = url.searchParams;
    const clientId = q.get('client_id') ?? '';
    const redirectUri = q.get('redirect_uri') ?? '';
    const valid =
      CLIENT_ID.test(clientId) &&
      q.get('response_type') === 'code' &&
      q.get('code_challenge_method') === 'S256' &&
      (q.get('code_challenge') ?? '').length >= 43 &&
      (q.get('state') ?? '') !== '' &&
      /^(https?|[a-z][a-z0-9.+-]*):\/\//.test(redirectUri);
    if (!valid) {
      sendError(res, 400, { error: 'invalid_request', code: 'invalid_request' });
      return;
    }
    const fields = {
      client_id: clientId,
      redirect_uri: redirectUri,
      state: q.get('state') ?? '',
      code_challenge: q.get('code_challenge') ?? '',
    };
    sendSignInPage(res, AUTHORIZE, fields, q.get('login_hint') ?? '');
  });

  router.post(AUTHORIZE, async ({ req, res }) => {
    const form = await readForm(req);
    const email = (form.get('email') ?? '').trim();
    const clientId = form.get('client_id') ?? '';
    const redirectUri = form.get('redirect_uri') ?? '';
    if (!email.includes('@') || !CLIENT_ID.test(clientId) || !redirectUri) {
      sendError(res, 400, { error: 'invalid_request', code: 'invalid_request' });
      return;
    }
    const person = identity.personByEmail(email);
    const code = identity.issueCode({ clientId, redirectUri, challenge: form.get('code_challenge') ?? '', subject: person.subject });
    const target = new URL(redirectUri);
    target.searchParams.set('code', code);
    target.searchParams.set('state', form.get('state') ?? '');
    redirect(res, target.toString());
  });

  router.post('/user_management/authenticate', async ({ req, res }) => {
    const body = (await readJson<AuthenticateRequest>(req)) ?? {};
    const clientId = typeof body.client_id === 'string' ? body.client_id : '';
    const refuse = () => sendError(res, 400, { error: 'invalid_grant', code: 'invalid_grant' });
    let subject: string;
    let sid: string;
    if (body.grant_type === 'authorization_code') {
      const code = identity.redeemCode(String(body.code ?? ''), clientId, String(body.code_verifier ?? ''));
      if (!code) return refuse();
      subject = code.subject;
      sid = `session_${randomBytes(12).toString('hex')}`;
    } else if (body.grant_type === 'refresh_token') {
      const record = identity.rotateRefreshToken(String(body.refresh_token ?? ''), clientId);
      if (!record) return refuse();
      subject = record.subject;
      sid = record.sid;
    } else {
      sendError(res, 400, { error: 'unsupported_grant_type', code: 'unsupported_grant_type' });
      return;
    }
    const person = identity.people.get(subject);
    if (!person) return refuse();
    const [first, ...rest] = person.name.split(' ');
    sendJson(res, 200, {
      access_token: identity.accessToken({ iss: issuer(req, clientId), sub: subject, sid, client_id: clientId }),
      refresh_token: identity.issueRefreshToken(clientId, subject, sid),
      user: {
        id: subject,
        email: person.email,
        email_verified: person.emailVerified,
        first_name: first,
        last_name: rest.join(' '),
        external_id: person.userId,
      },
    });
  });
}
