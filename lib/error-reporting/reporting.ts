import type { Event, EventHint } from '@sentry/browser';

import { setAuthTelemetrySink, type AuthTelemetryEvent } from '@/lib/accounts';
import { ENV } from '@/lib/config';

import { NavigationIntegration } from './navigation';
import { createTracesSampler } from './sampling';
import type { ReportingClient } from './sdk';
import { measuresTimeToInitialDisplay, type ReportingSettings } from './settings';

// Error reporting is on exactly when a DSN is configured. The SDK lives in a chunk of its own that only a build
// with a DSN loads, so a build without one pays for none of it. Calls made while that chunk loads wait in a short
// queue; without a DSN they, and the sign-in telemetry, go nowhere.

export const PENDING_LIMIT = 30;

type Pending = (client: ReportingClient) => void;

let started = false;
let client: ReportingClient | null = null;
let pending: Pending[] | null = null;

export const navigationIntegration = new NavigationIntegration({
  enableTimeToInitialDisplay: measuresTimeToInitialDisplay(),
  ignoreEmptyBackNavigationTransactions: true,
});

export function isSentryEnabled(settings: Pick<ReportingSettings, 'sentryDsn'> = ENV): boolean {
  return settings.sentryDsn !== '';
}

export const tracesSampler = createTracesSampler(ENV.sentryTracesSampleRate);

function withClient(run: Pending): void {
  if (client) {
    try {
      run(client);
    } catch {
      // reporting never breaks its caller
    }
    return;
  }
  if (!pending) return;
  pending.push(run);
  while (pending.length > PENDING_LIMIT) pending.shift();
}

const telemetryEvent = (record: AuthTelemetryEvent): Event => ({ ...record });

export interface StartOptions {
  settings?: ReportingSettings;
  /** The SDK chunk; tests hand in their own. */
  load?: () => Promise<{ startSdk: (settings: ReportingSettings) => ReportingClient }>;
}

/** Starts error reporting once per page; later calls do nothing. */
export function initSentry({ settings = ENV, load = () => import('./sdk') }: StartOptions = {}): void {
  if (started) return;
  started = true;
  if (!isSentryEnabled(settings) || typeof window === 'undefined') {
    // The disabled reporter: telemetry records are taken, and dropped.
    setAuthTelemetrySink(() => undefined);
    return;
  }
  pending = [];
  // Until the SDK is up, sign-in telemetry waits in its own queue.
  load()
    .then(({ startSdk }) => {
      const ready = startSdk(settings);
      client = ready;
      const queued = pending ?? [];
      pending = null;
      for (const run of queued) withClient(run);
      navigationIntegration.attach(ready.navigationTracer);
      setAuthTelemetrySink((record) => ready.captureEvent(telemetryEvent(record)));
    })
    .catch(() => {
      // Reporting could not start: drop what waits, and let telemetry go nowhere.
      pending = null;
      setAuthTelemetrySink(() => undefined);
    });
}

/** The reporting calls the app makes; they reach the SDK once it is up and go nowhere without a DSN. */
export const Sentry = {
  captureException(error: unknown, hint?: EventHint): void {
    withClient((c) => c.captureException(error, hint));
  },
  captureEvent(event: Event): void {
    withClient((c) => c.captureEvent(event));
  },
  recordRootMount(startSeconds: number, endSeconds: number): void {
    withClient((c) => c.recordRootMount(startSeconds, endSeconds));
  },
};

export function resetErrorReportingForTests(): void {
  started = false;
  client = null;
  pending = null;
}
