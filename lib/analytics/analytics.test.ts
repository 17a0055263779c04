import { waitFor } from '@testing-library/dom';

import { sessionText, textAreaOf } from '@/lib/storage';

import { CONSENT_CHANGE_EVENT } from './consent';
import { ANALYTICS_FORBIDDEN_PARAMS, hasStoredSignInData, referrerOrigin } from './gate';
import {
  ANALYTICS_OFF_EVENT,
  ANALYTICS_SCRIPT_ID,
  CONSENT_SCRIPT_ID,
  fetchSessionPresent,
  startLandingAnalytics,
  type AnalyticsDeps,
  type AnalyticsHandle,
  type AnalyticsSettings,
} from './loader';

const SETTINGS: AnalyticsSettings = {
  analyticsHosts: ['localhost'],
  analyticsMeasurementId: 'M-TEST',
  analyticsScriptUrl: 'https://analytics.example/a.js',
  consentScriptUrl: 'https://consent.example/c.js',
};

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setConsent(analytics: boolean | undefined) {
  if (analytics === undefined) delete window.corvessaConsent;
  else window.corvessaConsent = { analytics };
  window.dispatchEvent(new Event(CONSENT_CHANGE_EVENT));
}

const analyticsScripts = () => document.querySelectorAll(`script#${ANALYTICS_SCRIPT_ID}`);
const consentScript = () => document.getElementById(CONSENT_SCRIPT_ID) as HTMLScriptElement | null;

let handle: AnalyticsHandle | undefined;
let presence: jest.Mock<Promise<boolean>, [AbortSignal]>;

type Overrides = Partial<Omit<AnalyticsDeps, 'settings'>> & { settings?: Partial<AnalyticsSettings> };

function start(overrides: Overrides = {}) {
  handle = startLandingAnalytics({
    win: window,
    inDesktopShell: () => false,
    fetchSessionPresent: presence,
    ...overrides,
    settings: { ...SETTINGS, ...overrides.settings },
  });
  return handle;
}

beforeEach(() => {
  presence = jest.fn(async (_signal: AbortSignal) => false as boolean);
  window.history.replaceState(null, '', '/');
});

afterEach(() => {
  handle?.stop();
  handle = undefined;
  delete window.corvessaConsent;
  delete window.corvessaAnalytics;
  document.head.innerHTML = '';
  localStorage.clear();
  sessionStorage.clear();
});

describe('analytics gate', () => {
  const ALL_CLEAR = () => setConsent(true);
  type Case = [string, () => void, Overrides, string];
  const cases: Case[] = [
    ['inside the desktop shell', ALL_CLEAR, { inDesktopShell: () => true }, 'desktop-shell'],
    ['without a measurement id', ALL_CLEAR, { settings: { analyticsMeasurementId: '' } }, 'not-configured'],
    ['without a consent script', ALL_CLEAR, { settings: { consentScriptUrl: '' } }, 'not-configured'],
    ['with a plain-http analytics script', ALL_CLEAR, { settings: { analyticsScriptUrl: 'http://analytics.example/a.js' } }, 'unsafe-script-url'],
    ['with a relative consent script', ALL_CLEAR, { settings: { consentScriptUrl: '/c.js' } }, 'unsafe-script-url'],
    ['with a javascript: script', ALL_CLEAR, { settings: { analyticsScriptUrl: 'javascript:alert(1)' } }, 'unsafe-script-url'],
    ['on a host that is not listed', ALL_CLEAR, { settings: { analyticsHosts: ['corvessa.example'] } }, 'host-not-listed'],
    ['with no public host configured', ALL_CLEAR, { settings: { analyticsHosts: [] } }, 'host-not-listed'],
    ...ANALYTICS_FORBIDDEN_PARAMS.map((name): Case => [`with ?${name}= in the URL`, () => window.history.replaceState(null, '', `/?utm=1&${name}=x`), {}, 'forbidden-param']),
    ['with a forbidden parameter in the fragment', () => window.history.replaceState(null, '', '/#code=abc&state=x'), {}, 'forbidden-param'],
    ['with a cookie session marker stored', () => localStorage.setItem('cookieSessionPresent', '1:2'), {}, 'stored-sign-in'],
    ['with a token-path account token stored', () => localStorage.setItem('activeAccountToken_abc', 'x'), {}, 'stored-sign-in'],
    ['with this tab\'s current user stored', () => sessionStorage.setItem('session_currentUser', '{"id":"u"}'), {}, 'stored-sign-in'],
  ];

  test.each(cases)('stays off %s, loading nothing and asking nothing', (_name, arrange, overrides, reason) => {
    arrange();
    const h = start(overrides);
    setConsent(true);
    expect([h.status, h.offReason]).toEqual(['off', reason]);
    expect(consentScript()).toBeNull();
    expect(analyticsScripts()).toHaveLength(0);
    expect(presence).not.toHaveBeenCalled();
  });

  test('an emptied account list is not sign-in data; storage that cannot be read is', () => {
    localStorage.setItem('multiAccounts', '[]');
    localStorage.setItem('currentUser', 'null');
    expect(hasStoredSignInData()).toBe(false);
    const broken = { get length(): number { throw new Error('denied'); }, getItem: () => { throw new Error('denied'); } } as unknown as Storage;
    expect(hasStoredSignInData({ local: textAreaOf(broken), session: sessionText })).toBe(true);
  });

  test('without consent it loads the consent script only, and waits', async () => {
    // Without consent nothing asynchronous starts: no presence request, so nothing can load later.
    const h = start();
    expect(h.status).toBe('waiting-consent');
    expect(consentScript()?.src).toBe(SETTINGS.consentScriptUrl);
    setConsent(false);
    expect(h.status).toBe('waiting-consent');
    expect(analyticsScripts()).toHaveLength(0);
    expect(presence).not.toHaveBeenCalled();
  });

  test.each([
    ['the service reports a session', () => presence.mockResolvedValue(true), 'session-present'],
    ['the presence request fails', () => presence.mockRejectedValue(new TypeError('Failed to fetch')), 'presence-failed'],
  ])('stays off when %s', async (_name, arrange, reason) => {
    arrange();
    const h = start();
    setConsent(true);
    await waitFor(() => expect([h.status, h.offReason]).toEqual(['off', reason]));
    expect(analyticsScripts()).toHaveLength(0);
  });

  test('all clear: loads once, with advertising denied and the referrer cut to its origin', async () => {
    Object.defineProperty(document, 'referrer', { value: 'https://search.example/q?term=secret#x', configurable: true });
    const h = start();
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
    setConsent(true);
    expect(h.status).toBe('loaded');
    expect(presence).toHaveBeenCalledTimes(1);
    const scripts = analyticsScripts();
    expect(scripts).toHaveLength(1);
    const script = scripts[0] as HTMLScriptElement;
    expect([script.src, script.referrerPolicy, script.dataset.measurementId]).toEqual([SETTINGS.analyticsScriptUrl, 'origin', 'M-TEST']);
    expect(window.corvessaAnalytics).toEqual({
      measurementId: 'M-TEST',
      enabled: true,
      adStorage: 'denied',
      adPersonalization: 'denied',
      pageReferrer: 'https://search.example',
    });
    Object.defineProperty(document, 'referrer', { value: '', configurable: true });
  });

  test.each([
    ['', ''],
    ['not a url', ''],
    ['https://a.example:8443/path?x=1', 'https://a.example:8443'],
  ])('referrer %j reads as %j', (referrer, expected) => {
    expect(referrerOrigin(referrer)).toBe(expected);
  });

  test('consent withdrawn after loading switches it off and removes the script', async () => {
    const off = jest.fn();
    window.addEventListener(ANALYTICS_OFF_EVENT, off);
    const h = start();
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
    setConsent(false);
    expect([h.status, h.offReason]).toEqual(['off', 'consent-withdrawn']);
    expect(analyticsScripts()).toHaveLength(0);
    expect(window.corvessaAnalytics?.enabled).toBe(false);
    expect(off).toHaveBeenCalledTimes(1);
    // Switched off for good: consent again starts nothing.
    setConsent(true);
    expect(h.status).toBe('off');
    expect(presence).toHaveBeenCalledTimes(1);
    expect(analyticsScripts()).toHaveLength(0);
    window.removeEventListener(ANALYTICS_OFF_EVENT, off);
  });

  test('consent withdrawn while the service is asked: nothing loads until it is given again', async () => {
    const answer = deferred<boolean>();
    presence.mockReturnValueOnce(answer.promise);
    const h = start();
    setConsent(true);
    setConsent(false);
    expect(h.status).toBe('checking');
    answer.resolve(false);
    await waitFor(() => expect(h.status).toBe('waiting-consent'));
    expect(analyticsScripts()).toHaveLength(0);
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
  });
});

describe('a later sign-in switches analytics off at once', () => {
  test.each([
    ['another tab stores its cookie session', () => window.dispatchEvent(new StorageEvent('storage', { key: 'cookieSessionPresent', newValue: '5:6' }))],
    ['another tab stores an account list', () => window.dispatchEvent(new StorageEvent('storage', { key: 'multiAccounts', newValue: '{"accounts":[{}]}' }))],
    ['another tab stores an account token', () => window.dispatchEvent(new StorageEvent('storage', { key: 'activeAccountToken_u1', newValue: 'x' }))],
    ['this tab starts a cookie session', () => window.dispatchEvent(new Event('cookieSessionStarted'))],
  ])('when %s after loading', async (_name, signIn) => {
    const h = start();
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
    signIn();
    expect([h.status, h.offReason]).toEqual(['off', 'signed-in']);
    expect(analyticsScripts()).toHaveLength(0);
    expect(window.corvessaAnalytics?.enabled).toBe(false);
  });

  test('a sign-in while the service is asked: the answer loads nothing', async () => {
    const answer = deferred<boolean>();
    presence.mockReturnValueOnce(answer.promise);
    const h = start();
    setConsent(true);
    expect(h.status).toBe('checking');
    window.dispatchEvent(new StorageEvent('storage', { key: 'cookieSessionPresent', newValue: '5:6' }));
    expect(presence.mock.calls[0][0].aborted).toBe(true);
    answer.resolve(false);
    // The gate's own await of the answer was queued first, so it has run once this one resumes.
    await answer.promise;
    expect([h.status, h.offReason]).toEqual(['off', 'signed-in']);
    expect(analyticsScripts()).toHaveLength(0);
  });

  test.each([
    ['a storage clear', new StorageEvent('storage', { key: null })],
    ['a removed marker', new StorageEvent('storage', { key: 'cookieSessionPresent', newValue: null })],
    ['an unrelated key', new StorageEvent('storage', { key: 'colorMode', newValue: '"dark"' })],
  ])('%s leaves it running', async (_name, event) => {
    const h = start();
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
    window.dispatchEvent(event);
    expect(h.status).toBe('loaded');
  });

  test('leaving the page switches it off and stops listening', async () => {
    const h = start();
    setConsent(true);
    await waitFor(() => expect(h.status).toBe('loaded'));
    h.stop();
    expect([h.status, h.offReason]).toEqual(['off', 'stopped']);
    expect(analyticsScripts()).toHaveLength(0);
    window.dispatchEvent(new Event('cookieSessionStarted'));
    expect(h.offReason).toBe('stopped');
  });
});

describe('fetchSessionPresent', () => {
  const realFetch = global.fetch;
  afterEach(() => {
    global.fetch = realFetch;
  });

  // jsdom has no Response; the function reads only these.
  const reply = (status: number, body: string) =>
    jest.fn(async () => ({ ok: status >= 200 && status <= 299, status, json: async () => JSON.parse(body) as unknown }));

  test('asks the service with the session cookie, bypassing the cache', async () => {
    const fetchMock = reply(200, '{"present":false}');
    global.fetch = fetchMock as unknown as typeof fetch;
    await expect(fetchSessionPresent(new AbortController().signal)).resolves.toBe(false);
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    expect(new URL(url).pathname).toBe('/api/v1/auth/session-presence');
    expect(init).toMatchObject({ method: 'GET', credentials: 'include', cache: 'no-store' });
  });

  test.each([
    ['present true', 200, '{"present":true}', true],
    ['a server error', 500, '{"present":false}', 'rejects'],
    ['no present key', 200, '{}', 'rejects'],
    ['a non-boolean present', 200, '{"present":"false"}', 'rejects'],
    ['a body that is not JSON', 200, 'oops', 'rejects'],
  ])('%s', async (_name, status, body, expected) => {
    global.fetch = reply(status, body) as unknown as typeof fetch;
    const result = fetchSessionPresent(new AbortController().signal);
    if (expected === 'rejects') await expect(result).rejects.toBeDefined();
    else await expect(result).resolves.toBe(expected);
  });
});
