// The visitor's analytics consent, as the cookie-consent script reports it.
//
// The consent script (loaded from the consent-script setting) owns the banner and the visitor's choice. It tells
// the page by two means, and the page reads nothing else:
//   window.corvessaConsent = { analytics: boolean }   the current choice, set once the visitor has chosen
//   window event "corvessa-consent-change"            fired after every change of that object
// No script, no object or anything but `analytics === true` counts as no consent.

export const CONSENT_GLOBAL = 'corvessaConsent';
export const CONSENT_CHANGE_EVENT = 'corvessa-consent-change';

export interface ConsentState {
  analytics?: unknown;
}

declare global {
  interface Window {
    corvessaConsent?: ConsentState;
  }
}

export function hasAnalyticsConsent(win: Window): boolean {
  try {
    return win[CONSENT_GLOBAL]?.analytics === true;
  } catch {
    return false;
  }
}

export function onConsentChange(win: Window, listener: () => void): () => void {
  win.addEventListener(CONSENT_CHANGE_EVENT, listener);
  return () => win.removeEventListener(CONSENT_CHANGE_EVENT, listener);
}
