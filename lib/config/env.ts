import Constants from 'expo-constants';

import { PUSH_CONFIG_KEYS, type PushConfig } from './push';

// Every deployment-specific setting of the client. Read once at load into `ENV`; the sources are asked in order:
// window.__RUNTIME_ENV__ (strings only), the build-time extras (app.json expo.extra.env), the built-in default.
// The built-in defaults are local and inert: they point at the local service or are empty, so a build that is
// not configured never talks to, or identifies itself as, anyone's production deployment.

export interface EnvConfig {
  apiUrl: string;
  appUrl: string;
  appStage: string;
  isDev: boolean;
  isProd: boolean;
  auth0Domain: string;
  auth0ClientId: string;
  auth0Audience: string;
  workosApiUrl: string;
  updateServerUrl: string;
  stripePublishableKey: string;
  apiVersion: string;
  sentryDsn: string;
  supportUrl: string;
  sentryTracesSampleRate: number;
  artifactDataEnabled: boolean;
  browserCookieAuth: boolean;
  analyticsHosts: readonly string[];
  analyticsMeasurementId: string;
  analyticsScriptUrl: string;
  consentScriptUrl: string;
  push: Readonly<PushConfig>;
}

type StringField =
  | 'apiUrl'
  | 'appUrl'
  | 'appStage'
  | 'auth0Domain'
  | 'auth0ClientId'
  | 'auth0Audience'
  | 'workosApiUrl'
  | 'updateServerUrl'
  | 'stripePublishableKey'
  | 'apiVersion'
  | 'sentryDsn'
  | 'supportUrl'
  | 'analyticsMeasurementId'
  | 'analyticsScriptUrl'
  | 'consentScriptUrl';

export const LOCAL_SERVICE_ORIGIN = 'http://127.0.0.1:3000';

const STRING_FIELDS: { field: StringField; key: string; fallback: string }[] = [
  { field: 'apiUrl', key: 'EXPO_PUBLIC_API_URL', fallback: LOCAL_SERVICE_ORIGIN },
  { field: 'appUrl', key: 'EXPO_PUBLIC_APP_URL', fallback: LOCAL_SERVICE_ORIGIN },
  { field: 'appStage', key: 'EXPO_PUBLIC_APP_STAGE', fallback: 'production' },
  { field: 'auth0Domain', key: 'EXPO_PUBLIC_AUTH0_DOMAIN', fallback: '' },
  { field: 'auth0ClientId', key: 'EXPO_PUBLIC_AUTH0_CLIENT_ID', fallback: '' },
  { field: 'auth0Audience', key: 'EXPO_PUBLIC_AUTH0_AUDIENCE', fallback: '' },
  // The identity provider's API origin for the PKCE token path; the local service plays it by default.
  { field: 'workosApiUrl', key: 'EXPO_PUBLIC_WORKOS_API_URL', fallback: LOCAL_SERVICE_ORIGIN },
  // The update server that publishes the desktop update manifest; unset, the service at `apiUrl` plays it.
  { field: 'updateServerUrl', key: 'EXPO_PUBLIC_UPDATE_SERVER_URL', fallback: '' },
  { field: 'stripePublishableKey', key: 'EXPO_PUBLIC_STRIPE_PUBLISHABLE_KEY', fallback: '' },
  { field: 'apiVersion', key: 'EXPO_PUBLIC_API_VERSION', fallback: 'v1' },
  { field: 'sentryDsn', key: 'EXPO_PUBLIC_SENTRY_DSN', fallback: '' },
  // Where "Contact support" leads (a web page or a mailto: address); unset, the service's own support page.
  { field: 'supportUrl', key: 'EXPO_PUBLIC_SUPPORT_URL', fallback: '' },
  // Landing-page analytics: without a measurement id, a script and a consent script nothing is ever loaded.
  { field: 'analyticsMeasurementId', key: 'EXPO_PUBLIC_ANALYTICS_MEASUREMENT_ID', fallback: '' },
  { field: 'analyticsScriptUrl', key: 'EXPO_PUBLIC_ANALYTICS_SCRIPT_URL', fallback: '' },
  { field: 'consentScriptUrl', key: 'EXPO_PUBLIC_CONSENT_SCRIPT_URL', fallback: '' },
];

const SAMPLE_RATE_KEY = 'EXPO_PUBLIC_SENTRY_SAMPLE_RATE';
const PREVIEW_ORIGIN_KEY = 'EXPO_PUBLIC_PREVIEW_ORIGIN';
const ARTIFACT_DATA_KEY = 'EXPO_PUBLIC_ARTIFACT_DATA_ENABLED';
const COOKIE_AUTH_KEY = 'EXPO_PUBLIC_BROWSER_COOKIE_AUTH';
// The product's public hosts, where landing-page analytics may run: host names separated by commas or blanks.
const ANALYTICS_HOSTS_KEY = 'EXPO_PUBLIC_ANALYTICS_HOSTS';

type Source = Record<string, unknown>;

declare global {
  interface Window {
    __RUNTIME_ENV__?: Record<string, unknown>;
  }
}

function runtimeSource(): Source {
  if (typeof window === 'undefined') return {};
  const env = window.__RUNTIME_ENV__;
  return env && typeof env === 'object' ? env : {};
}

function buildTimeSource(): Source {
  const extra = (Constants.expoConfig?.extra ?? {}) as { env?: unknown };
  const env = extra.env;
  return env && typeof env === 'object' ? (env as Source) : {};
}

function firstNonEmpty(runtime: Source, buildTime: Source, key: string, fallback: string): string {
  const fromRuntime = runtime[key];
  if (typeof fromRuntime === 'string' && fromRuntime !== '') return fromRuntime;
  const fromBuild = buildTime[key];
  if (typeof fromBuild === 'string' && fromBuild !== '') return fromBuild;
  return fallback;
}

// A flag counts as soon as a source holds a value at all, and is on only for the exact string "true".
function readFlag(runtime: Source, buildTime: Source, key: string): boolean {
  const fromRuntime = runtime[key];
  if (typeof fromRuntime === 'string') return fromRuntime === 'true';
  const fromBuild = buildTime[key];
  if (fromBuild !== undefined && fromBuild !== null) return fromBuild === 'true';
  return false;
}

const LEADING_FLOAT = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?/;

export function parseSampleRate(text: string): number {
  const match = LEADING_FLOAT.exec(text.trimStart());
  if (!match) return 0;
  const value = Number(match[0]);
  if (!Number.isFinite(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

export function parseHostList(text: string): readonly string[] {
  const hosts = text
    .split(/[\s,]+/)
    .map((host) => host.trim().toLowerCase())
    .filter((host) => host !== '');
  return Object.freeze([...new Set(hosts)]);
}

function readPushConfig(runtime: Source, buildTime: Source): Readonly<PushConfig> {
  const push = {} as PushConfig;
  for (const [field, key] of Object.entries(PUSH_CONFIG_KEYS) as [keyof PushConfig, string][]) {
    push[field] = firstNonEmpty(runtime, buildTime, key, '');
  }
  return Object.freeze(push);
}

export function getEnvConfig(): EnvConfig {
  const runtime = runtimeSource();
  const buildTime = buildTimeSource();
  const previewOrigin = buildTime[PREVIEW_ORIGIN_KEY];
  const hasPreviewOrigin = typeof previewOrigin === 'string' ? previewOrigin !== '' : Boolean(previewOrigin);

  const strings = {} as Record<StringField, string>;
  for (const { field, key, fallback } of STRING_FIELDS) {
    strings[field] = firstNonEmpty(runtime, buildTime, key, fallback);
  }
  if (hasPreviewOrigin) strings.apiUrl = '';
  // Settings that default to the service follow wherever `apiUrl` points (the page's own origin when it is empty),
  // so a deployment configured by its API origin alone never reaches for another host.
  const serviceOrigin = strings.apiUrl.replace(/\/+$/, '');
  if (!strings.updateServerUrl) strings.updateServerUrl = serviceOrigin;
  if (!strings.supportUrl) strings.supportUrl = `${serviceOrigin}/support`;

  const appStage = strings.appStage;
  const config: EnvConfig = {
    ...strings,
    isDev: appStage === 'development' || appStage === 'local',
    isProd: appStage === 'production',
    sentryTracesSampleRate: parseSampleRate(firstNonEmpty(runtime, buildTime, SAMPLE_RATE_KEY, '0')),
    artifactDataEnabled: readFlag(runtime, buildTime, ARTIFACT_DATA_KEY),
    browserCookieAuth: readFlag(runtime, buildTime, COOKIE_AUTH_KEY),
    analyticsHosts: parseHostList(firstNonEmpty(runtime, buildTime, ANALYTICS_HOSTS_KEY, '')),
    push: readPushConfig(runtime, buildTime),
  };
  if (config.isDev) console.log('ENV', config);
  return Object.freeze(config);
}

export const ENV: EnvConfig = getEnvConfig();
