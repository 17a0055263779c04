// Error reporting: crashes, errors, traces and sign-in telemetry, scrubbed before anything leaves the client.
import { initSentry } from './reporting';

export { initSentry, isSentryEnabled, navigationIntegration, Sentry, tracesSampler, PENDING_LIMIT } from './reporting';
export { wrapRootLayout } from './wrapRootLayout';
export { FILTERED, scrubBreadcrumb, scrubEvent, scrubRecord, scrubSpan, scrubString } from './scrub';
export { createTracesSampler } from './sampling';
export { tracePropagationTargetsFor } from './settings';
export type { NavigationContainerLike } from './navigation';

// The first import starts reporting; later calls of initSentry do nothing.
initSentry();
