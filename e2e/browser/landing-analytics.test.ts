import type { BrowserContext, Page } from 'playwright-core';

import { signInFromLoginPage } from './accounts-signin';
import { assert, assertEqual, test } from './harness';

// The landing page's analytics gate in the exported client: the deployment settings are layered over the
// service's runtime settings, and the consent and analytics scripts are played by routes of the browser.

const CONSENT_URL = 'https://consent.example/c.js';
const ANALYTICS_URL = 'https://analytics.example/a.js';
const HERO = 'Your team and AI. One shared thread.';

async function deploy(context: BrowserContext, baseUrl: string, host: string, consent: boolean): Promise<{ analyticsRequests: () => number }> {
  const settings = {
    EXPO_PUBLIC_ANALYTICS_HOSTS: host,
    EXPO_PUBLIC_ANALYTICS_MEASUREMENT_ID: 'M-E2E',
    EXPO_PUBLIC_ANALYTICS_SCRIPT_URL: ANALYTICS_URL,
    EXPO_PUBLIC_CONSENT_SCRIPT_URL: CONSENT_URL,
  };
  // Pages carry the service's settings in an inline script; the deployment's are written in beside them.
  const marker = 'window.__RUNTIME_ENV__={';
  await context.route(`${baseUrl}/**`, async (route) => {
    if (route.request().resourceType() !== 'document' || route.request().method() !== 'GET') return route.fallback();
    const response = await route.fetch();
    const html = await response.text();
    const fields = JSON.stringify(settings).slice(1, -1);
    return route.fulfill({ response, body: html.replace(marker, `${marker}${fields},`) });
  });
  await context.route(CONSENT_URL, (route) =>
    route.fulfill({
      contentType: 'text/javascript',
      body: `window.corvessaConsent={analytics:${consent}};window.dispatchEvent(new Event('corvessa-consent-change'));`,
    }),
  );
  let requests = 0;
  await context.route(ANALYTICS_URL, (route) => {
    requests += 1;
    return route.fulfill({ contentType: 'text/javascript', body: 'window.__analyticsSaw = JSON.stringify(window.corvessaAnalytics);' });
  });
  return { analyticsRequests: () => requests };
}

async function openLanding(page: Page, url: string): Promise<void> {
  await page.goto(url);
  await page.getByRole('heading', { name: HERO }).waitFor({ timeout: 20000 });
}

const analyticsState = (page: Page) =>
  page.evaluate(() => ({
    script: document.getElementById('corvessa-analytics-script') !== null,
    config: (window as unknown as { corvessaAnalytics?: { enabled: boolean } }).corvessaAnalytics ?? null,
    saw: (window as unknown as { __analyticsSaw?: string }).__analyticsSaw ?? null,
  }));

test('analytics load once on a listed host with consent, and a sign-in in another tab switches them off', async ({ baseUrl, context }) => {
  const { analyticsRequests } = await deploy(context, baseUrl, new URL(baseUrl).hostname, true);
  const landing = await context.newPage();
  const presence = landing.waitForResponse((r) => r.url().endsWith('/api/v1/auth/session-presence'));
  await openLanding(landing, `${baseUrl}/`);
  assertEqual(await (await presence).json(), { present: false }, 'session presence before sign-in');
  await landing.waitForFunction(() => (window as unknown as { __analyticsSaw?: string }).__analyticsSaw !== undefined, null, { timeout: 10000 });
  const loaded = await analyticsState(landing);
  assert(loaded.script, 'the analytics script element is on the page');
  assertEqual(JSON.parse(loaded.saw!), { measurementId: 'M-E2E', enabled: true, adStorage: 'denied', adPersonalization: 'denied', pageReferrer: '' }, 'what the script saw');
  assertEqual(analyticsRequests(), 1, 'analytics script requests');

  const other = await context.newPage();
  await other.goto(`${baseUrl}/login`);
  await signInFromLoginPage(other, 'analytics@example.com');
  await landing.waitForFunction(() => document.getElementById('corvessa-analytics-script') === null, null, { timeout: 10000 });
  assertEqual((await analyticsState(landing)).config?.enabled, false, 'analytics enabled after the other tab signed in');
  assertEqual(analyticsRequests(), 1, 'analytics script requests after the sign-in');
});


for (const [name, path, host, consent] of [
  ['a host that is not listed', '/', 'corvessa.example', true],
  ['no consent', '/', '', false],
  ['a sign-in parameter in the URL', '/?utm_source=x&code=abc', '', true],
] as const) {
  test(`analytics never load with ${name}`, async ({ baseUrl, context }) => {
    const { analyticsRequests } = await deploy(context, baseUrl, host || new URL(baseUrl).hostname, consent);
    const page = await context.newPage();
    await openLanding(page, `${baseUrl}${path}`);
    // The gate decides on start or once the consent script has answered; a load starts with a request, so the
    // decision is final when the consent is in and the network has gone quiet.
    if (!consent) await page.waitForFunction(() => (window as unknown as { corvessaConsent?: unknown }).corvessaConsent !== undefined, null, { timeout: 10000 });
    await page.waitForLoadState('networkidle');
    assertEqual((await analyticsState(page)).script, false, 'analytics script element');
    assertEqual(analyticsRequests(), 0, 'analytics script requests');
  });
}
