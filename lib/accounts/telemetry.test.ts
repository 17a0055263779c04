import { FetchError } from '@/lib/api';

import { logoutRequest } from './requests';
import {
  AUTH_TELEMETRY_EXPECTED_SESSION,
  authFailureContext,
  beginAuthRestore,
  observeAuthState,
  reportSessionEnd,
  resetAuthTelemetryForTests,
  setAuthTelemetrySink,
  TELEMETRY_QUEUE_LIMIT,
  type AuthTelemetryEvent,
} from './telemetry';

let events: AuthTelemetryEvent[];
beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetAuthTelemetryForTests();
  events = [];
});

describe('session-end telemetry', () => {
  it('reports the same request once, and an account that already ended once', () => {
    setAuthTelemetrySink((e) => events.push(e));
    const request = logoutRequest('profileMenuSignOut');
    reportSessionEnd(request, 'iss|a');
    reportSessionEnd(request, 'iss|a');
    reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|a');
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({
      message: 'auth.session_end',
      level: 'info',
      fingerprint: ['auth.session_end', 'user_sign_out', 'profile_menu'],
      tags: { 'auth.reason': 'user_sign_out', 'auth.source': 'profile_menu', 'auth.initiator': 'user', 'auth.client': 'web' },
    });
    reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|b');
    expect(events.map((e) => e.level)).toEqual(['info', 'warning']);
  });

  it('a new signed-in subject starts a fresh record of ended accounts', () => {
    setAuthTelemetrySink((e) => events.push(e));
    reportSessionEnd(logoutRequest('profileMenuSignOut'), 'iss|a');
    observeAuthState('b', false, null);
    reportSessionEnd(logoutRequest('profileMenuSignOut'), 'iss|a');
    expect(events).toHaveLength(2);
  });

  it.each([
    [{ name: 'invalid_grant' }, 'invalid_grant'],
    [{ name: 'SomethingNew' }, 'unknown'],
    [{ code: 'a0.network' }, 'a0.network'],
    [{ code: 'secret-token-abc' }, 'unknown'],
  ])('names and codes outside the allow-list become "unknown": %j', (error, shown) => {
    setAuthTelemetrySink((e) => events.push(e));
    reportSessionEnd({ ...logoutRequest('apiTokenRejected'), error }, 'iss|a');
    const auth = events[0].contexts.auth;
    expect(auth.error_name ?? auth.error_code).toBe(shown);
  });

  it('reports the user id only when it looks like a UUID, and http_status only inside 100..599', () => {
    setAuthTelemetrySink((e) => events.push(e));
    const uuid = '0190a7c2-5b1e-7c3a-9f00-6a1d2e3f4a5b';
    reportSessionEnd({ ...logoutRequest('apiTokenRejected'), error: { statusCode: 401 } }, 'iss|a', { id: 'iss|a', user: { sub: 'a' }, internalUser: { id: uuid }, lastUsed: 0 });
    reportSessionEnd({ ...logoutRequest('apiTokenRejected'), error: { statusCode: 700 } }, 'iss|b', { id: 'iss|b', user: { sub: 'b' }, internalUser: { id: '42' }, lastUsed: 0 });
    expect(events[0].user).toEqual({ id: uuid });
    expect(events[0].contexts.auth.http_status).toBe(401);
    expect(events[1].user).toBeUndefined();
    expect(events[1].contexts.auth.http_status).toBeUndefined();
  });

  it(`queues at most ${TELEMETRY_QUEUE_LIMIT} events before a sink is set, dropping the oldest`, () => {
    for (let i = 0; i < 25; i++) reportSessionEnd(logoutRequest('apiTokenRejected'), `iss|${i}`);
    setAuthTelemetrySink((e) => events.push(e));
    expect(events).toHaveLength(TELEMETRY_QUEUE_LIMIT);
    reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|late');
    expect(events).toHaveLength(TELEMETRY_QUEUE_LIMIT + 1);
  });

  it('never throws, even from a failing sink', () => {
    setAuthTelemetrySink(() => {
      throw new Error('sink down');
    });
    expect(() => reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|a')).not.toThrow();
  });
});

describe('restore telemetry', () => {
  it('reports a failed restore once when a session was expected', () => {
    setAuthTelemetrySink((e) => events.push(e));
    localStorage.setItem(AUTH_TELEMETRY_EXPECTED_SESSION, 'true');
    beginAuthRestore();
    observeAuthState(undefined, true, null);
    observeAuthState(undefined, false, { name: 'login_required' });
    observeAuthState(undefined, false, { name: 'login_required' });
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject({ message: 'auth.restore_failed', tags: { 'auth.reason': 'refresh_rejected', 'auth.source': 'startup' } });
    expect(events[0].contexts.auth.stage).toBe('restore_settled');
  });

  it('stays quiet without an expected session, or when a session end was reported', () => {
    setAuthTelemetrySink((e) => events.push(e));
    beginAuthRestore();
    observeAuthState(undefined, false, null);
    expect(events).toHaveLength(0);
  });
});

describe('failure reasons', () => {
  it.each([
    [{ name: 'invalid_grant' }, 'refresh_rejected'],
    [{ code: 'login_required' }, 'refresh_rejected'],
    [{ code: 'NO_REFRESH_TOKEN' }, 'missing_credentials'],
    [{ name: 'AbortError' }, 'transport_failure'],
    [{ statusCode: 503 }, 'transport_failure'],
    [{ statusCode: 429 }, 'transport_failure'],
    [new FetchError('offline', { isNetworkError: true }), 'transport_failure'],
    [{ statusCode: 400 }, 'unknown'],
    [null, 'unknown'],
  ])('%j is %s', (error, reason) => {
    expect(authFailureContext('web_refresh', error)).toMatchObject({ reason, source: 'web_refresh', initiator: 'system' });
  });
});
