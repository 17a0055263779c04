import Constants from 'expo-constants';

import { getEnvConfig, parseHostList, parseSampleRate } from './env';

jest.mock('expo-constants', () => ({ __esModule: true, default: { expoConfig: { extra: {} } } }));

const constants = Constants as unknown as { expoConfig: { extra?: Record<string, unknown> } };

function configure(runtime: Record<string, unknown> | undefined, buildTime: Record<string, unknown> | undefined) {
  if (runtime === undefined) delete window.__RUNTIME_ENV__;
  else window.__RUNTIME_ENV__ = runtime;
  constants.expoConfig.extra = buildTime === undefined ? undefined : { env: buildTime };
}

afterEach(() => configure(undefined, undefined));

describe('getEnvConfig', () => {
  test('no sources: every field takes its local, inert default', () => {
    configure(undefined, undefined);
    const env = getEnvConfig();
    expect(env).toMatchObject({
      apiUrl: 'http://127.0.0.1:3000',
      appUrl: 'http://127.0.0.1:3000',
      workosApiUrl: 'http://127.0.0.1:3000',
      auth0Domain: '',
      auth0Audience: '',
      appStage: 'production',
      isProd: true,
      isDev: false,
      apiVersion: 'v1',
      sentryDsn: '',
      supportUrl: 'http://127.0.0.1:3000/support',
      stripePublishableKey: '',
      auth0ClientId: '',
      artifactDataEnabled: false,
      browserCookieAuth: false,
      sentryTracesSampleRate: 0,
      analyticsHosts: [],
      analyticsMeasurementId: '',
      analyticsScriptUrl: '',
      consentScriptUrl: '',
    });
    expect(Object.isFrozen(env)).toBe(true);
  });

  test.each([
    ['runtime wins over build time', { EXPO_PUBLIC_API_URL: 'http://rt' }, { EXPO_PUBLIC_API_URL: 'http://bt' }, 'http://rt'],
    ['empty runtime string falls through to build time', { EXPO_PUBLIC_API_URL: '' }, { EXPO_PUBLIC_API_URL: 'http://bt' }, 'http://bt'],
    ['non-string runtime value is ignored', { EXPO_PUBLIC_API_URL: 42 }, { EXPO_PUBLIC_API_URL: 'http://bt' }, 'http://bt'],
    ['empty everywhere gives the default', { EXPO_PUBLIC_API_URL: '' }, { EXPO_PUBLIC_API_URL: '' }, 'http://127.0.0.1:3000'],
    ['value is never validated', { EXPO_PUBLIC_API_URL: 'not a url' }, {}, 'not a url'],
    ['build-time preview origin empties apiUrl', { EXPO_PUBLIC_API_URL: 'http://rt' }, { EXPO_PUBLIC_PREVIEW_ORIGIN: 'https://pr' }, ''],
    ['runtime preview origin has no effect', { EXPO_PUBLIC_PREVIEW_ORIGIN: 'https://pr' }, { EXPO_PUBLIC_API_URL: 'http://bt' }, 'http://bt'],
  ])('apiUrl: %s', (_name, runtime, buildTime, expected) => {
    configure(runtime, buildTime);
    expect(getEnvConfig().apiUrl).toBe(expected);
  });

  test.each([
    ['unset: both follow the API origin', { EXPO_PUBLIC_API_URL: 'http://svc:4100/' }, {}, 'http://svc:4100', 'http://svc:4100/support'],
    ['no API origin anywhere: the local service', {}, {}, 'http://127.0.0.1:3000', 'http://127.0.0.1:3000/support'],
    ['a preview origin: the page\'s own origin', {}, { EXPO_PUBLIC_PREVIEW_ORIGIN: 'https://pr', EXPO_PUBLIC_API_URL: 'http://bt' }, '', '/support'],
    [
      'set: their own values win',
      { EXPO_PUBLIC_API_URL: 'http://svc', EXPO_PUBLIC_UPDATE_SERVER_URL: 'https://dl', EXPO_PUBLIC_SUPPORT_URL: 'mailto:help@x' },
      {},
      'https://dl',
      'mailto:help@x',
    ],
  ])('update server and support address: %s', (_name, runtime, buildTime, updateServerUrl, supportUrl) => {
    configure(runtime, buildTime);
    expect(getEnvConfig()).toMatchObject({ updateServerUrl, supportUrl });
  });

  test.each([
    [{ EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 'true' }, {}, true],
    [{}, { EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 'true' }, true],
    [{ EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: '' }, { EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 'true' }, false],
    [{}, { EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: true }, false],
    [{ EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 'TRUE' }, {}, false],
    [{ EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: '1' }, {}, false],
    [{ EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 1 }, { EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: 'true' }, true],
    [{}, { EXPO_PUBLIC_ARTIFACT_DATA_ENABLED: null }, false],
  ])('flag from runtime %j and build time %j reads %s', (runtime, buildTime, expected) => {
    configure(runtime, buildTime);
    expect(getEnvConfig().artifactDataEnabled).toBe(expected);
  });

  test.each([
    ['local', true, false],
    ['development', true, false],
    ['preview', false, false],
    ['production', false, true],
    ['testing', false, false],
  ])('stage %s gives isDev %s and isProd %s', (stage, isDev, isProd) => {
    configure({ EXPO_PUBLIC_APP_STAGE: stage }, {});
    const log = jest.spyOn(console, 'log').mockImplementation(() => {});
    const env = getEnvConfig();
    expect([env.isDev, env.isProd]).toEqual([isDev, isProd]);
    expect(log.mock.calls.length > 0).toBe(isDev);
    if (isDev) expect(log.mock.calls[0][0]).toBe('ENV');
    log.mockRestore();
  });

  test('a missing extra reads as empty; a sample rate from the build time is used', () => {
    constants.expoConfig.extra = undefined;
    expect(getEnvConfig().sentryTracesSampleRate).toBe(0);
    configure({}, { EXPO_PUBLIC_SENTRY_SAMPLE_RATE: '0.5' });
    expect(getEnvConfig().sentryTracesSampleRate).toBe(0.5);
  });
});

describe('parseSampleRate', () => {
  test.each([
    ['2', 1],
    ['-1', 0],
    ['0.1', 0.1],
    ['0.25abc', 0.25],
    ['abc', 0],
    ['', 0],
    ['Infinity', 0],
    ['1e400', 0],
    ['.5', 0.5],
  ])('%j reads %d', (text, expected) => {
    expect(parseSampleRate(text)).toBe(expected);
  });
});

describe('analytics settings', () => {
  test.each([
    ['', []],
    ['corvessa.example', ['corvessa.example']],
    [' Corvessa.Example, www.corvessa.example  ,,', ['corvessa.example', 'www.corvessa.example']],
    ['a.example b.example\na.example', ['a.example', 'b.example']],
  ])('host list %j reads %j', (text, expected) => {
    expect(parseHostList(text)).toEqual(expected);
  });

  test('runtime values win over build time; the host list is frozen', () => {
    configure(
      { EXPO_PUBLIC_ANALYTICS_HOSTS: 'corvessa.example', EXPO_PUBLIC_ANALYTICS_MEASUREMENT_ID: 'M-1' },
      { EXPO_PUBLIC_ANALYTICS_HOSTS: 'other.example', EXPO_PUBLIC_ANALYTICS_SCRIPT_URL: 'https://a.example/t.js', EXPO_PUBLIC_CONSENT_SCRIPT_URL: 'https://c.example/c.js' },
    );
    const env = getEnvConfig();
    expect(env).toMatchObject({
      analyticsHosts: ['corvessa.example'],
      analyticsMeasurementId: 'M-1',
      analyticsScriptUrl: 'https://a.example/t.js',
      consentScriptUrl: 'https://c.example/c.js',
    });
    expect(Object.isFrozen(env.analyticsHosts)).toBe(true);
  });
});
