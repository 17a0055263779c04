import {
  browserTracingIntegration,
  captureEvent,
  captureException,
  getClient,
  httpClientIntegration,
  init,
  makeBrowserOfflineTransport,
  makeFetchTransport,
  setMeasurement,
  startBrowserTracingNavigationSpan,
  startInactiveSpan,
  withStaticSpan,
  type BrowserOptions,
  type Event,
  type EventHint,
  type Span,
} from '@sentry/browser';

import type { NavigationSpanHandle, NavigationTracer } from './navigation';
import { createTracesSampler } from './sampling';
import { scrubBreadcrumb, scrubEvent, scrubSpan } from './scrub';
import { releaseName, tracePropagationTargetsFor, type ReportingSettings } from './settings';

// The SDK itself, in a chunk of its own: only a build with a DSN ever loads it.

const timestampInSeconds = () => Date.now() / 1000;

export const MAX_QUEUE_SIZE = 30;
const DISCARD = 'corvessa.navigation.discard';
const EMPTY_BACK = 'corvessa.navigation.empty_back';

export interface ReportingClient {
  captureEvent(event: Event): void;
  captureException(error: unknown, hint?: EventHint): void;
  navigationTracer: NavigationTracer;
  /** The root layout's first mount, as the SDK's React profiler would report it. */
  recordRootMount(startSeconds: number, endSeconds: number): void;
}

export function buildOptions(settings: ReportingSettings, hasIndexedDb: boolean): BrowserOptions {
  return {
    dsn: settings.sentryDsn,
    enabled: settings.sentryDsn !== '',
    environment: settings.appStage,
    release: releaseName(),
    // Events that cannot be sent wait in IndexedDB and go out later.
    ...(hasIndexedDb ? { transport: makeBrowserOfflineTransport(makeFetchTransport), transportOptions: { maxQueueSize: MAX_QUEUE_SIZE } as BrowserOptions['transportOptions'] } : {}),
    // Navigation spans come from the router's container (navigation.ts), not from the history API.
    integrations: [browserTracingIntegration({ instrumentNavigation: false, instrumentPageLoad: true }), httpClientIntegration()],
    tracePropagationTargets: tracePropagationTargetsFor(settings.apiUrl),
    tracesSampler: createTracesSampler(settings.sentryTracesSampleRate),
    // Transactions carrying their spans, so every span and transaction passes the scrubber below.
    traceLifecycle: 'static',
    beforeSend: (event) => scrubEvent(event),
    // the transaction hook of the static lifecycle chosen above
    beforeSendTransaction: (event) => scrubEvent(event),
    beforeSendSpan: withStaticSpan((span) => scrubSpan(span)),
    beforeBreadcrumb: (breadcrumb) => scrubBreadcrumb(breadcrumb),
  };
}

// Navigations that led nowhere, and back navigations that did nothing worth a span, are not reported.
function dropUnwantedNavigations(event: Event): Event | null {
  if (event.type !== 'transaction') return event;
  const data = event.contexts?.trace?.data ?? {};
  if (data[DISCARD]) return null;
  if (data[EMPTY_BACK] && (event.spans ?? []).length === 0) return null;
  return event;
}

function navigationTracer(): NavigationTracer {
  return {
    start({ back, ignoreEmptyBack }) {
      const client = getClient();
      if (!client) return undefined;
      const startedAt = timestampInSeconds();
      const span: Span | undefined = startBrowserTracingNavigationSpan(client, {
        name: 'Route Change',
        op: 'navigation',
        attributes: { 'sentry.origin': 'auto.navigation.react_navigation', 'sentry.source': 'component', ...(back && ignoreEmptyBack ? { [EMPTY_BACK]: true } : {}) },
      });
      if (!span) return undefined;
      const handle: NavigationSpanHandle = {
        land(route, previous) {
          span.updateName(route.name);
          span.setAttributes({ 'sentry.source': 'route', 'route.name': route.name, ...(previous ? { 'previous_route.name': previous.name } : {}) });
        },
        markInitialDisplay() {
          setMeasurement('time_to_initial_display', (timestampInSeconds() - startedAt) * 1000, 'millisecond', span);
        },
        discard() {
          span.setAttribute(DISCARD, true);
          span.end();
        },
      };
      return handle;
    },
  };
}

export function startSdk(settings: ReportingSettings): ReportingClient {
  init(buildOptions(settings, typeof indexedDB !== 'undefined'));
  getClient()?.addEventProcessor(dropUnwantedNavigations);
  return {
    captureEvent: (event) => void captureEvent(event),
    captureException: (error, hint) => void captureException(error, hint),
    navigationTracer: navigationTracer(),
    recordRootMount(startSeconds, endSeconds) {
      startInactiveSpan({ name: 'RootLayout', op: 'ui.react.mount', startTime: startSeconds, onlyIfParent: true, attributes: { 'sentry.origin': 'auto.ui.react' } })?.end(endSeconds);
    },
  };
}
