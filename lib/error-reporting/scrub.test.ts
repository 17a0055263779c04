import type { Event } from '@sentry/browser';

import { createTracesSampler } from './sampling';
import { FILTERED, scrubBreadcrumb, scrubEvent, scrubRecord, scrubSpan, scrubString } from './scrub';

describe('scrubString', () => {
  test.each([
    ['a code parameter is filtered and the state kept', 'https://app.test/callback?code=abc123&state=xyz', `https://app.test/callback?code=${FILTERED}&state=xyz`],
    ['a bearer token', 'request failed: Authorization: Bearer eyJhbGciOi.x.y', `request failed: Authorization: Bearer ${FILTERED}`],
    ['"Bearer x" in any case', 'bearer x', `Bearer ${FILTERED}`],
    ['a ticket in a socket URL', 'wss://api.test/ws/v1/gateway/?ticket=t-1&v=1', `wss://api.test/ws/v1/gateway/?ticket=${FILTERED}&v=1`],
    ['a fragment token up to the next #', 'https://app.test/#access_token=a.b.c#x', `https://app.test/#access_token=${FILTERED}#x`],
    ['parameter names in any case', '/login?Login_Hint=a@b.c&returnTo=/h/1&RETURN_TO=/x', `/login?Login_Hint=${FILTERED}&returnTo=${FILTERED}&RETURN_TO=${FILTERED}`],
    ['sign-in hand-off values', '?session_id=s&invite=i&code_verifier=v&client_secret=c&desktop_authorize=d&invite_token=t',
      `?session_id=${FILTERED}&invite=${FILTERED}&code_verifier=${FILTERED}&client_secret=${FILTERED}&desktop_authorize=${FILTERED}&invite_token=${FILTERED}`],
    ['look-alike names stay', '/x?codec=h264&tokens=3&mycode=1', '/x?codec=h264&tokens=3&mycode=1'],
  ])('%s', (_case, input, expected) => {
    expect(scrubString(input)).toBe(expected);
    expect(scrubString(expected)).toBe(expected);
  });
});

describe('records', () => {
  test('secret headers in any letter case lose their values; other strings are scrubbed as text', () => {
    expect(
      scrubRecord({
        Authorization: 'Bearer abc',
        'X-Refresh-Token': 'r-1',
        Cookie: 'sid=1',
        'set-cookie': 'sid=2',
        'X-Active-Session': 'acc-1',
        Referer: 'https://app.test/?code=c&state=s',
        'content-length': 12,
        tokenCount: 3,
      }),
    ).toEqual({
      Authorization: FILTERED,
      'X-Refresh-Token': FILTERED,
      Cookie: FILTERED,
      'set-cookie': FILTERED,
      'X-Active-Session': FILTERED,
      Referer: `https://app.test/?code=${FILTERED}&state=s`,
      'content-length': 12,
      tokenCount: 3,
    });
  });

  test('nested records and arrays are walked, and a cycle ends the walk', () => {
    const data: Record<string, unknown> = {
      body: { user: { refresh_token: 'r', name: 'Ada' }, list: ['Bearer q', { id_token: 'i' }] },
      session: { access_token: { raw: 'a' } },
      code: 'invalid_grant',
    };
    data.self = data;
    expect(scrubRecord(data)).toEqual({
      body: { user: { refresh_token: FILTERED, name: 'Ada' }, list: [`Bearer ${FILTERED}`, { id_token: FILTERED }] },
      session: { access_token: FILTERED },
      code: 'invalid_grant',
      self: { [FILTERED]: FILTERED },
    });
  });

  test('breadcrumbs and spans keep their shape and lose their secrets, without changing the original', () => {
    const crumb = {
      category: 'fetch',
      message: 'GET /api/v1/rooms?token=t',
      data: { url: 'https://api.test/x?code=c', headers: { authorization: 'Bearer z' }, arguments: ['Bearer y', 3] },
    };
    expect(scrubBreadcrumb(crumb)).toEqual({
      category: 'fetch',
      message: `GET /api/v1/rooms?token=${FILTERED}`,
      data: { url: `https://api.test/x?code=${FILTERED}`, headers: { authorization: FILTERED }, arguments: [`Bearer ${FILTERED}`, 3] },
    });
    expect(crumb.data.headers.authorization).toBe('Bearer z');
    expect(scrubSpan({ description: 'GET /x?ticket=1', data: { 'http.url': '/x?ticket=1', 'http.status': 200 } })).toEqual({
      description: `GET /x?ticket=${FILTERED}`,
      data: { 'http.url': `/x?ticket=${FILTERED}`, 'http.status': 200 },
    });
  });
});

describe('scrubEvent', () => {
  test('every reported text and record of an event is scrubbed', () => {
    const event: Event = {
      message: 'failed with Bearer abc',
      logentry: { message: 'see ?code=1&state=2' },
      transaction: '/callback?code=1',
      request: { url: 'https://app.test/?invite=i', headers: { 'x-id-token': 'i' }, cookies: { sid: '1' } },
      exception: { values: [{ type: 'Error', value: 'token rejected: Bearer t' }] },
      contexts: { trace: { trace_id: 't', span_id: 's', data: { authorization: 'Bearer a', 'url.full': '/?token=x' } } },
      breadcrumbs: [{ message: 'Bearer b' }],
      spans: [{ description: 'GET /?refresh_token=r', span_id: 's', trace_id: 't', start_timestamp: 0, data: {} } as NonNullable<Event['spans']>[number]],
    };
    expect(scrubEvent(event)).toEqual({
      message: `failed with Bearer ${FILTERED}`,
      logentry: { message: 'see ?code=[Filtered]&state=2' },
      transaction: `/callback?code=${FILTERED}`,
      request: { url: `https://app.test/?invite=${FILTERED}`, headers: { 'x-id-token': FILTERED }, cookies: { [FILTERED]: FILTERED } },
      exception: { values: [{ type: 'Error', value: `token rejected: Bearer ${FILTERED}` }] },
      contexts: { trace: { trace_id: 't', span_id: 's', data: { authorization: FILTERED, 'url.full': `/?token=${FILTERED}` } } },
      breadcrumbs: [{ message: `Bearer ${FILTERED}` }],
      spans: [{ description: `GET /?refresh_token=${FILTERED}`, span_id: 's', trace_id: 't', start_timestamp: 0, data: {} }],
    });
  });

  test.each([
    ['auth.session_end', 'a1b2c3d4-e5f6-4789-8abc-def012345678', { id: 'a1b2c3d4-e5f6-4789-8abc-def012345678' }],
    ['auth.restore_failed', 'not-a-uuid', undefined],
    ['auth.startup_failed', undefined, undefined],
  ])('sign-in telemetry %s keeps only its own fields and a UUID-like user id', (message, id, user) => {
    const scrubbed = scrubEvent({
      message,
      level: 'warning',
      tags: { 'auth.reason': 'unknown' },
      contexts: { auth: { stage: 'restore_settled' } },
      user: { id, email: 'ada@example.test' },
      breadcrumbs: [{ message: 'x' }],
      extra: { a: 1 },
      request: { url: 'https://app.test/' },
      exception: { values: [{ value: 'boom' }] },
    });
    expect(scrubbed).toEqual({ message, level: 'warning', tags: { 'auth.reason': 'unknown' }, contexts: { auth: { stage: 'restore_settled' } }, ...(user ? { user } : {}) });
  });

  test('other events keep their user, extra data and breadcrumbs', () => {
    const scrubbed = scrubEvent({ message: 'boom', user: { id: '7', email: 'a@b.c' }, extra: { n: 1 }, breadcrumbs: [{ message: 'ok' }] });
    expect(scrubbed).toEqual({ message: 'boom', user: { id: '7', email: 'a@b.c' }, extra: { n: 1 }, breadcrumbs: [{ message: 'ok' }] });
  });
});

describe('tracesSampler', () => {
  const navigation = { 'sentry.op': 'navigation' };
  test.each([
    [0.3, { name: '/h/[roomId]', attributes: navigation }, 1],
    [0.3, { name: 'GET /api/v1/rooms', attributes: { 'sentry.op': 'http.client' } }, 0.3],
    [0.1, { name: '/h/[roomId]', attributes: navigation }, 0.5],
    [0.1, { name: 'GET /health', attributes: {} }, 0],
    [1, { name: 'GET /HEALTH', attributes: navigation }, 0],
    [1, { name: 'GET /ready', attributes: {} }, 0],
    [1, { name: '/assets/logo.PNG', attributes: {} }, 0],
    [1, { name: '/fonts/inter.woff2', attributes: {} }, 0],
    [0, { name: '/h', attributes: navigation }, 0],
    [0, { name: '/h', attributes: {}, parentSampled: true }, true],
    [1, { name: '/health', attributes: {}, parentSampled: false }, false],
  ])('rate %s, %j → %s', (rate, context, expected) => {
    expect(createTracesSampler(rate)(context)).toBe(expected);
  });
});
