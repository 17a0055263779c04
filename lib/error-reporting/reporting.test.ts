import type { Event } from '@sentry/browser';

import { logoutRequest, reportSessionEnd, resetAuthTelemetryForTests, setAuthTelemetrySink, type AuthTelemetryEvent } from '@/lib/accounts';

import { NavigationIntegration, type NavigationContainerLike, type NavigationRouteLike, type NavigationTracer } from './navigation';
import { initSentry, PENDING_LIMIT, resetErrorReportingForTests, Sentry } from './reporting';
import type { ReportingClient } from './sdk';
import { buildOptions } from './sdk';
import { FILTERED } from './scrub';
import { tracePropagationTargetsFor, type ReportingSettings } from './settings';

const settings = (dsn: string): ReportingSettings => ({ sentryDsn: dsn, sentryTracesSampleRate: 0.2, appStage: 'testing', apiUrl: 'https://api.corvessa.test' });

function fakeClient() {
  const events: Event[] = [];
  const exceptions: unknown[] = [];
  const client: ReportingClient = {
    captureEvent: (event) => void events.push(event),
    captureException: (error) => void exceptions.push(error),
    navigationTracer: { start: () => undefined },
    recordRootMount: () => undefined,
  };
  return { client, events, exceptions };
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  resetAuthTelemetryForTests();
  resetErrorReportingForTests();
});

describe('initSentry', () => {
  test('without a DSN the SDK is never loaded and telemetry records are taken by the disabled reporter', async () => {
    const load = jest.fn();
    reportSessionEnd(logoutRequest('profileMenuSignOut'), 'iss|a');
    initSentry({ settings: settings(''), load });
    Sentry.captureException(new Error('boom'));
    reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|b');
    await Promise.resolve();
    expect(load).not.toHaveBeenCalled();
    // Nothing was left waiting for a later sink.
    const later: AuthTelemetryEvent[] = [];
    setAuthTelemetrySink((event) => void later.push(event));
    expect(later).toEqual([]);
  });

  test('with a DSN the SDK chunk loads once; what waited meanwhile is sent when it is up', async () => {
    const { client, events, exceptions } = fakeClient();
    type SdkModule = { startSdk: (s: ReportingSettings) => ReportingClient };
    let resolveLoad!: (module: SdkModule) => void;
    const startSdk = jest.fn((_s: ReportingSettings) => client);
    const load = jest.fn(() => new Promise<SdkModule>((resolve) => (resolveLoad = resolve)));
    initSentry({ settings: settings('https://key@errors.corvessa.test/1'), load });
    initSentry({ settings: settings('https://key@errors.corvessa.test/1'), load });
    reportSessionEnd(logoutRequest('profileMenuSignOut'), 'iss|a');
    const error = new Error('boom');
    Sentry.captureException(error);
    for (let i = 0; i < PENDING_LIMIT + 5; i++) Sentry.captureEvent({ message: `e${i}` });
    expect(events).toEqual([]);

    resolveLoad({ startSdk });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(load).toHaveBeenCalledTimes(1);
    expect(startSdk).toHaveBeenCalledWith(settings('https://key@errors.corvessa.test/1'));
    // The oldest waiting calls give way to the newest.
    expect(exceptions).toEqual([]);
    expect(events.filter((e) => e.message?.startsWith('e'))).toHaveLength(PENDING_LIMIT);
    expect(events.at(-1)).toMatchObject({ message: 'auth.session_end', fingerprint: ['auth.session_end', 'user_sign_out', 'profile_menu'] });

    Sentry.captureException(error);
    reportSessionEnd(logoutRequest('apiTokenRejected'), 'iss|b');
    expect(exceptions).toEqual([error]);
    expect(events.at(-1)).toMatchObject({ message: 'auth.session_end', level: 'warning' });
  });

  test('a chunk that fails to load leaves telemetry going nowhere and the app unharmed', async () => {
    initSentry({ settings: settings('https://key@errors.corvessa.test/1'), load: () => Promise.reject(new Error('offline')) });
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(() => Sentry.captureException(new Error('x'))).not.toThrow();
    reportSessionEnd(logoutRequest('profileMenuSignOut'), 'iss|a');
    const later: AuthTelemetryEvent[] = [];
    setAuthTelemetrySink((event) => void later.push(event));
    expect(later).toEqual([]);
  });
});

describe('SDK options', () => {
  test('trace headers go to the API origin only', () => {
    const [target] = tracePropagationTargetsFor('https://api.corvessa.test/base/');
    expect(tracePropagationTargetsFor('https://api.corvessa.test')).toHaveLength(1);
    const cases: [string, boolean][] = [
      ['https://api.corvessa.test/api/v1/rooms', true],
      ['https://api.corvessa.test', true],
      ['https://API.corvessa.test/x?y', true],
      ['https://api.corvessa.test.evil.test/api', false],
      ['https://api.corvessa.test:8443/api', false],
      ['http://api.corvessa.test/api', false],
      ['https://evil.test/?next=https://api.corvessa.test/', false],
      ['/api/v1/rooms', false],
    ];
    for (const [url, expected] of cases) expect([url, target.test(url)]).toEqual([url, expected]);
    expect(tracePropagationTargetsFor('')).toEqual([]);
    expect(tracePropagationTargetsFor('not a url')).toEqual([]);
  });

  test('the SDK is set up with the offline store, the sampler and the scrubbing hooks', () => {
    const options = buildOptions(settings('https://key@errors.corvessa.test/1'), true);
    expect(options).toMatchObject({ dsn: 'https://key@errors.corvessa.test/1', enabled: true, environment: 'testing', release: '1.243.1', transportOptions: { maxQueueSize: 30 } });
    expect(typeof options.transport).toBe('function');
    expect(buildOptions(settings('https://key@errors.corvessa.test/1'), false).transport).toBeUndefined();
    const names = (options.integrations as { name: string }[]).map((integration) => integration.name);
    expect(names).toEqual(expect.arrayContaining(['BrowserTracing', 'HttpClient']));
    expect(options.tracesSampler?.({ name: '/h', attributes: { 'sentry.op': 'navigation' }, inheritOrSampleWith: () => 0 })).toBe(1);
    expect(options.tracesSampler?.({ name: 'GET /x', attributes: {}, inheritOrSampleWith: () => 0 })).toBe(0.2);

    const sent = options.beforeSend?.({ type: undefined, message: 'Bearer abc', request: { headers: { Authorization: 'Bearer abc' } } }, {}) as Event;
    expect(sent).toMatchObject({ message: `Bearer ${FILTERED}`, request: { headers: { Authorization: FILTERED } } });
    const transaction = options.beforeSendTransaction?.({ type: 'transaction', transaction: '/cb?code=1&state=2' }, {}) as Event;
    expect(transaction.transaction).toBe(`/cb?code=${FILTERED}&state=2`);
    expect(options.beforeBreadcrumb?.({ message: '?token=t' })).toEqual({ message: `?token=${FILTERED}` });
  });
});

describe('navigation integration', () => {
  function container() {
    const listeners: Record<string, ((event: { data?: unknown }) => void)[]> = {};
    let route: NavigationRouteLike = { key: 'login-1', name: 'login' };
    const ref: NavigationContainerLike = {
      addListener: (type, callback) => {
        (listeners[type] ??= []).push(callback);
        return () => {
          listeners[type] = listeners[type].filter((c) => c !== callback);
        };
      },
      getCurrentRoute: () => route,
      isReady: () => true,
    };
    const navigate = (type: string, next: NavigationRouteLike) => {
      listeners.__unsafe_action__?.forEach((c) => c({ data: { action: { type } } }));
      route = next;
      listeners.state?.forEach((c) => c({}));
    };
    return { ref, navigate, listeners };
  }

  function tracer() {
    const log: string[] = [];
    const t: NavigationTracer = {
      start: ({ back, ignoreEmptyBack }) => {
        log.push(`start back=${back} ignoreEmptyBack=${ignoreEmptyBack}`);
        return {
          land: (route, previous) => void log.push(`land ${route.name} from ${previous?.name}`),
          markInitialDisplay: () => void log.push('ttid'),
          discard: () => void log.push('discard'),
        };
      },
    };
    return { t, log };
  }

  test('each navigation becomes a span named after its route; no change and back navigations are told apart', () => {
    jest.useFakeTimers();
    const integration = new NavigationIntegration({ enableTimeToInitialDisplay: true, ignoreEmptyBackNavigationTransactions: true });
    const nav = container();
    const stop = integration.registerNavigationContainer(nav.ref);
    nav.navigate('NAVIGATE', { key: 'h-1', name: 'h/[roomId]' });
    const { t, log } = tracer();
    integration.attach(t);
    nav.navigate('NAVIGATE', { key: 'settings-1', name: 'settings' });
    jest.runAllTimers();
    nav.navigate('SET_PARAMS', { key: 'settings-1', name: 'settings' });
    nav.navigate('GO_BACK', { key: 'h-1', name: 'h/[roomId]' });
    jest.runAllTimers();
    expect(log).toEqual([
      'start back=false ignoreEmptyBack=true',
      'land settings from h/[roomId]',
      'ttid',
      'start back=false ignoreEmptyBack=true',
      'discard',
      'start back=true ignoreEmptyBack=true',
      'land h/[roomId] from settings',
      'ttid',
    ]);
    stop();
    expect(nav.listeners.state).toEqual([]);
    jest.useRealTimers();
  });
});
