import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test } from './harness';

// With no DSN configured (this build's setting) error reporting sends nothing: the SDK's chunk is never fetched
// and the browser talks to no host but the app's own, through start-up, sign-in, errors and the landing page.

test('without a DSN no request leaves the app origin and the reporting SDK is never loaded', async ({ baseUrl, context }) => {
  const origin = new URL(baseUrl).origin;
  const foreign: string[] = [];
  const scripts: string[] = [];
  context.on('request', (request) => {
    const url = new URL(request.url());
    if (url.protocol === 'data:' || url.protocol === 'blob:') return;
    if (url.origin !== origin) foreign.push(request.url());
    if (request.resourceType() === 'script') scripts.push(url.pathname);
  });

  const page = await context.newPage();
  await signInThroughLogin(page, baseUrl, 'reporting@example.com');
  await page.getByRole('navigation').first().waitFor({ timeout: 20000 });
  const dsn = await page.evaluate(() => (window as unknown as { __RUNTIME_ENV__?: Record<string, unknown> }).__RUNTIME_ENV__?.EXPO_PUBLIC_SENTRY_DSN ?? '');
  assertEqual(dsn, '', 'the DSN of this build');

  // An uncaught error and a rejected promise: what the SDK would report.
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error('e2e uncaught error');
    }, 0);
    void Promise.reject(new Error('e2e unhandled rejection'));
  });
  await page.goto(`${baseUrl}/settings`);
  await page.waitForLoadState('networkidle');
  // The landing page in a fresh tab, as a visitor who never signed in sees it.
  const visitor = await context.newPage();
  await visitor.goto(`${baseUrl}/`);
  await visitor.waitForLoadState('networkidle');

  assertEqual(foreign, [], 'requests to other hosts');
  assert(scripts.length > 0, 'the page loaded its scripts');
  assertEqual(scripts.filter((path) => /\/sdk-[0-9a-f]+\.js$/.test(path)), [], 'reporting SDK chunks fetched');
});
