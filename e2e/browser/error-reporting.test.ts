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

// A deployment with a DSN: the settings are written into the page as the deployment's hosting page would, and the
// error-reporting service is played by a route of the browser.
test('with a DSN the SDK loads on its own and what it sends is scrubbed', async ({ baseUrl, context }) => {
  const ingest = 'https://errors.corvessa.test';
  const marker = 'window.__RUNTIME_ENV__={';
  await context.route(`${baseUrl}/**`, async (route) => {
    if (route.request().resourceType() !== 'document' || route.request().method() !== 'GET') return route.fallback();
    const response = await route.fetch();
    const html = await response.text();
    return route.fulfill({ response, body: html.replace(marker, `${marker}"EXPO_PUBLIC_SENTRY_DSN":"${ingest.replace('https://', 'https://0123456789abcdef0123456789abcdef@')}/42",`) });
  });
  const envelopes: string[] = [];
  const waiters: { match: (body: string) => boolean; resolve: (body: string) => void }[] = [];
  const nextEnvelope = (match: (body: string) => boolean) =>
    new Promise<string>((resolve, reject) => {
      const found = envelopes.find(match);
      if (found) return resolve(found);
      waiters.push({ match, resolve });
      setTimeout(() => reject(new Error('no matching envelope reached the ingest')), 20000);
    });
  await context.route(`${ingest}/**`, async (route) => {
    const body = route.request().postData() ?? '';
    envelopes.push(body);
    for (const waiter of waiters.filter((w) => w.match(body))) waiter.resolve(body);
    return route.fulfill({ status: 200, contentType: 'application/json', body: '{}' });
  });

  const page = await context.newPage();
  // The SDK's first envelope is the page's session: once it arrives, the SDK is up.
  const session = nextEnvelope((body) => body.includes('"type":"session"'));
  await page.goto(`${baseUrl}/login?code=secret-code&state=kept-state`);
  await page.getByRole('button', { name: 'Continue with Email' }).waitFor({ timeout: 20000 });
  await session;
  const error = nextEnvelope((body) => body.includes('request failed'));
  await page.evaluate(() => {
    setTimeout(() => {
      throw new Error('request failed with Bearer abc.def.ghi');
    }, 0);
  });
  const sent = await error;
  assert(sent, 'an error envelope reached the ingest');
  assert(sent.includes('Bearer [Filtered]'), 'the bearer token is filtered');
  assert(!sent.includes('abc.def.ghi') && !sent.includes('secret-code'), 'no secret in the envelope');
  assert(sent.includes('state=kept-state'), 'the state parameter is kept');
});
