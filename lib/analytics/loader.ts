import { resolveApiUrl, versionedPath } from '@/lib/api';
import type { EnvConfig } from '@/lib/config';
import { SESSION_STARTED_EVENT } from '@/lib/identity';

import { hasAnalyticsConsent, onConsentChange } from './consent';
import { hasForbiddenParam, hasStoredSignInData, isAnalyticsHost, isSafeScriptUrl, isSignInKey, isSignInValue, referrerOrigin } from './gate';

// Landing-page analytics. The analytics script is injected only after every check has passed, and a later sign-in
// (in this tab or another), a withdrawn consent or leaving the page switches it off for the rest of the page life.
//
// What the page hands the analytics script, before injecting it:
//   window.corvessaAnalytics = { measurementId, enabled, adStorage: 'denied', adPersonalization: 'denied',
//                                pageReferrer }   pageReferrer is the referrer's origin, or ''
//   the script element carries data-measurement-id and referrerpolicy "origin"
// Switching off sets `enabled` to false, fires the window event "corvessa-analytics-off" and removes the element;
// the script must send nothing once either has happened.

export const ANALYTICS_GLOBAL = 'corvessaAnalytics';
export const ANALYTICS_OFF_EVENT = 'corvessa-analytics-off';
export const ANALYTICS_SCRIPT_ID = 'corvessa-analytics-script';
export const CONSENT_SCRIPT_ID = 'corvessa-consent-script';
export const SESSION_PRESENCE_TIMEOUT_MS = 10000;

export interface AnalyticsPageConfig {
  measurementId: string;
  enabled: boolean;
  adStorage: 'denied';
  adPersonalization: 'denied';
  pageReferrer: string;
}

declare global {
  interface Window {
    corvessaAnalytics?: AnalyticsPageConfig;
  }
}

export type AnalyticsSettings = Pick<EnvConfig, 'analyticsHosts' | 'analyticsMeasurementId' | 'analyticsScriptUrl' | 'consentScriptUrl'>;

export type AnalyticsStatus = 'waiting-consent' | 'checking' | 'loaded' | 'off';

export type AnalyticsOffReason =
  | 'desktop-shell'
  | 'not-configured'
  | 'unsafe-script-url'
  | 'host-not-listed'
  | 'forbidden-param'
  | 'stored-sign-in'
  | 'session-present'
  | 'presence-failed'
  | 'signed-in'
  | 'consent-withdrawn'
  | 'stopped';

export interface AnalyticsDeps {
  settings: AnalyticsSettings;
  win: Window;
  inDesktopShell: () => boolean;
  /** The service's answer on whether this browser holds a session; rejects when it cannot tell. */
  fetchSessionPresent: (signal: AbortSignal) => Promise<boolean>;
}

export interface AnalyticsHandle {
  readonly status: AnalyticsStatus;
  readonly offReason: AnalyticsOffReason | undefined;
  stop(): void;
}

/** GET session-presence with the session cookie; anything but a boolean `present` is a failure. */
export async function fetchSessionPresent(signal: AbortSignal): Promise<boolean> {
  const url = resolveApiUrl(versionedPath('/api/auth/session-presence'));
  if (!url) throw new Error('No service origin');
  const controller = new AbortController();
  const abort = () => controller.abort();
  signal.addEventListener('abort', abort);
  const timer = setTimeout(abort, SESSION_PRESENCE_TIMEOUT_MS);
  try {
    const response = await fetch(url, { method: 'GET', credentials: 'include', cache: 'no-store', signal: controller.signal });
    if (!response.ok) throw new Error(`Session presence failed: ${response.status}`);
    const body = (await response.json()) as { present?: unknown } | null;
    if (typeof body?.present !== 'boolean') throw new Error('Session presence reply without present');
    return body.present;
  } finally {
    clearTimeout(timer);
    signal.removeEventListener('abort', abort);
  }
}

function blockedBeforeStart({ settings, win, inDesktopShell }: AnalyticsDeps): AnalyticsOffReason | undefined {
  if (inDesktopShell()) return 'desktop-shell';
  if (!settings.analyticsMeasurementId || !settings.analyticsScriptUrl || !settings.consentScriptUrl) return 'not-configured';
  if (!isSafeScriptUrl(settings.analyticsScriptUrl) || !isSafeScriptUrl(settings.consentScriptUrl)) return 'unsafe-script-url';
  if (!isAnalyticsHost(win.location.hostname, settings.analyticsHosts)) return 'host-not-listed';
  if (hasForbiddenParam(win.location.search, win.location.hash)) return 'forbidden-param';
  if (hasStoredSignInData()) return 'stored-sign-in';
  return undefined;
}

function appendScript(doc: Document, id: string, src: string, extra?: (el: HTMLScriptElement) => void): HTMLScriptElement {
  const existing = doc.getElementById(id);
  if (existing instanceof HTMLScriptElement && existing.src === src) return existing;
  existing?.remove();
  const el = doc.createElement('script');
  el.id = id;
  el.async = true;
  el.src = src;
  extra?.(el);
  doc.head.appendChild(el);
  return el;
}

export function startLandingAnalytics(deps: AnalyticsDeps): AnalyticsHandle {
  const { settings, win } = deps;
  let status: AnalyticsStatus = 'waiting-consent';
  let offReason: AnalyticsOffReason | undefined;
  let analyticsScript: HTMLScriptElement | undefined;
  let presence: AbortController | undefined;
  const cleanups: (() => void)[] = [];

  const handle: AnalyticsHandle = {
    get status() {
      return status;
    },
    get offReason() {
      return offReason;
    },
    stop: () => switchOff('stopped'),
  };

  function switchOff(reason: AnalyticsOffReason) {
    if (status === 'off') return;
    status = 'off';
    offReason = reason;
    presence?.abort();
    cleanups.splice(0).forEach((fn) => fn());
    if (analyticsScript) {
      const config = win[ANALYTICS_GLOBAL];
      if (config) config.enabled = false;
      win.dispatchEvent(new Event(ANALYTICS_OFF_EVENT));
      analyticsScript.remove();
      analyticsScript = undefined;
    }
  }

  const blocked = blockedBeforeStart(deps);
  if (blocked) {
    status = 'off';
    offReason = blocked;
    return handle;
  }

  // A sign-in in any tab: another tab's writes arrive as storage events, this tab's cookie sign-in fires its own.
  const onStorage = (event: StorageEvent) => {
    if (event.key !== null && isSignInKey(event.key) && isSignInValue(event.newValue)) switchOff('signed-in');
  };
  const onSessionStarted = () => switchOff('signed-in');
  win.addEventListener('storage', onStorage);
  win.addEventListener(SESSION_STARTED_EVENT, onSessionStarted);
  cleanups.push(() => {
    win.removeEventListener('storage', onStorage);
    win.removeEventListener(SESSION_STARTED_EVENT, onSessionStarted);
  });

  const inject = () => {
    win[ANALYTICS_GLOBAL] = {
      measurementId: settings.analyticsMeasurementId,
      enabled: true,
      adStorage: 'denied',
      adPersonalization: 'denied',
      pageReferrer: referrerOrigin(win.document.referrer),
    };
    analyticsScript = appendScript(win.document, ANALYTICS_SCRIPT_ID, settings.analyticsScriptUrl, (el) => {
      el.referrerPolicy = 'origin';
      el.dataset.measurementId = settings.analyticsMeasurementId;
    });
    status = 'loaded';
  };

  const check = async () => {
    status = 'checking';
    const controller = new AbortController();
    presence = controller;
    let present: boolean;
    try {
      present = await deps.fetchSessionPresent(controller.signal);
    } catch {
      if (status === 'checking') switchOff('presence-failed');
      return;
    } finally {
      if (presence === controller) presence = undefined;
    }
    if (status !== 'checking') return;
    if (present) return switchOff('session-present');
    // Things may have moved while the service answered.
    if (hasStoredSignInData()) return switchOff('stored-sign-in');
    if (!hasAnalyticsConsent(win)) {
      status = 'waiting-consent';
      return;
    }
    inject();
  };

  const onConsent = () => {
    const granted = hasAnalyticsConsent(win);
    if (status === 'loaded' && !granted) switchOff('consent-withdrawn');
    else if (status === 'waiting-consent' && granted) void check();
  };
  cleanups.push(onConsentChange(win, onConsent));
  appendScript(win.document, CONSENT_SCRIPT_ID, settings.consentScriptUrl);
  onConsent();
  return handle;
}
