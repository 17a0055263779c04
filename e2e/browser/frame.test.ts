import { signInThroughLogin } from './accounts-signin';
import { newRoom } from './chat-room-page';
import { assert, assertEqual, test } from './harness';
import { pageScripts, routeChunks } from './buildInfo';

test('/nope shows the not-found screen and "Return to home" goes to "/"', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  const response = await page.goto(`${baseUrl}/nope`);
  assertEqual(response?.status(), 404, 'status of /nope');
  await page.getByText("This screen doesn't exist.").first().waitFor();
  assertEqual(await page.title(), "This screen doesn't exist. · Corvessa", 'document title');
  await page.getByRole('button', { name: 'Return to home' }).click();
  await page.waitForURL((url) => url.pathname === '/');
  await page.getByText('Your team and AI. One shared thread.').first().waitFor();
});

test('opening /settings/billing renders with only the scripts its page lists', async ({ baseUrl, newPage, distDir }) => {
  const listed = new Set(pageScripts(distDir, 'settings/billing.html'));
  await signInThroughLogin(await newPage(), baseUrl);
  const page = await newPage();
  // Every other chunk (the router fetches the remaining layouts in the background) is held back until the page
  // has rendered: the first render must not need it.
  let rendered = false;
  const held: (() => void)[] = [];
  await page.route('**/_expo/static/js/**', (route) => {
    const pathname = new URL(route.request().url()).pathname;
    if (listed.has(pathname) || rendered) route.continue();
    else held.push(() => route.continue());
  });
  await page.goto(`${baseUrl}/settings/billing`);
  await page.getByRole('heading', { name: 'Billing' }).waitFor({ timeout: 15000 });
  rendered = true;
  held.forEach((release) => release());
  assertEqual(await page.title(), 'Billing · Corvessa', 'document title');
  // the navigation rail lists its tabs in order
  const tabs = await page.getByRole('navigation').getByRole('tab').allTextContents();
  assertEqual(tabs, ['Home', 'New', 'Library', 'Activity', 'Scheduled', 'Sessions', 'More'], 'tabs');
});

test('a tab press navigates to its route and loads its chunk on demand', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  await page.goto(`${baseUrl}/settings/billing`);
  await page.getByRole('heading', { name: 'Billing' }).waitFor();
  await page.getByRole('tab', { name: 'Library' }).click();
  await page.waitForURL((url) => url.pathname === '/l');
  await page.getByRole('heading', { name: 'Library' }).waitFor();
});

test('a deep link to a room is served the room page and renders in the tabs', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  const room = await newRoom(baseUrl, `Deep link ${Date.now() % 100000}`);
  const response = await page.goto(`${baseUrl}/n/abc/r/${room}`);
  assertEqual(response?.status(), 200, 'status');
  await page.getByRole('heading', { name: /^Deep link / }).waitFor();
  await page.getByRole('tab', { name: 'Activity', selected: true }).waitFor();
});

test('"/" shows the landing page in a browser and sends the desktop shell to /login', async ({ baseUrl, newPage, context }) => {
  const page = await newPage();
  await page.goto(`${baseUrl}/`);
  await page.getByRole('heading', { name: 'Your team and AI. One shared thread.' }).waitFor();
  assertEqual(await page.title(), 'Your team and AI. One shared thread. · Corvessa', 'landing title');

  await context.addInitScript(() => {
    (window as unknown as { __CORVESSA__: object }).__CORVESSA__ = {};
  });
  const shell = await newPage();
  await shell.goto(`${baseUrl}/`);
  await shell.waitForURL((url) => url.pathname === '/login');
  await shell.getByRole('heading', { name: 'Welcome to Corvessa' }).waitFor();
});

test('pages talk to the local service named in the injected settings', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await page.goto(`${baseUrl}/login`);
  const env = await page.evaluate(() => (window as unknown as { __RUNTIME_ENV__: Record<string, string> }).__RUNTIME_ENV__);
  assertEqual(env.EXPO_PUBLIC_API_URL, baseUrl, 'API URL');
  const reply = await page.evaluate(async () => (await fetch('/api/v1/client-version')).status);
  assertEqual(reply, 200, 'client-version from the page');
});

test('hot routes are preloaded at idle time once the protected layout mounts', async ({ baseUrl, newPage, distDir }) => {
  const chunks = routeChunks(distDir);
  const page = await newPage();
  await signInThroughLogin(page, baseUrl);
  const requested = new Set<string>();
  page.on('request', (request) => requested.add(new URL(request.url()).pathname));
  await page.goto(`${baseUrl}/settings/billing`);
  await page.getByRole('heading', { name: 'Billing' }).waitFor();
  const hot = ['(protected)/(tabs)/r/index.tsx', '(protected)/(tabs)/r/_layout.tsx', '(protected)/(tabs)/b/[bookmarkId]/r/[roomId].tsx', '(protected)/(tabs)/n/replies/_layout.tsx'];
  const deadline = Date.now() + 10000;
  while (!hot.every((file) => requested.has(chunks[file])) && Date.now() < deadline) await page.waitForTimeout(100);
  for (const file of hot) assert(requested.has(chunks[file]), `hot route chunk not preloaded: ${file}`);
});

test('before any script runs, a dark-mode page already has the dark background and the document head', async ({ browser, baseUrl }) => {
  const context = await browser.newContext({ javaScriptEnabled: false, colorScheme: 'dark' });
  try {
    const page = await context.newPage();
    await page.goto(`${baseUrl}/login`);
    const head = await page.evaluate(() => ({
      background: getComputedStyle(document.body).backgroundColor,
      overflow: getComputedStyle(document.body).overflow,
      lang: document.documentElement.lang,
      manifest: document.querySelector('link[rel="manifest"]')?.getAttribute('href'),
      theme: document.querySelector('meta[name="theme-color"]')?.getAttribute('content'),
      viewport: document.querySelector('meta[name="viewport"]')?.getAttribute('content'),
      fontPreloads: document.querySelectorAll('link[rel="preload"][as="font"]').length,
    }));
    assertEqual(head, {
      background: 'rgb(25, 25, 25)',
      overflow: 'hidden',
      lang: 'en',
      manifest: '/manifest.json',
      theme: '#8463CE',
      viewport: 'width=device-width, initial-scale=1, shrink-to-fit=no, maximum-scale=1.0, user-scalable=no',
      fontPreloads: 4,
    }, 'document head');
  } finally {
    await context.close();
  }
});

test('the four fonts load from the build', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await page.goto(`${baseUrl}/login`);
  const loaded = await page.evaluate(async () => {
    const families = ['Inter', 'InterItalic', 'RobotoMono', 'RobotoMonoItalic'];
    const results = await Promise.all(families.map((f) => document.fonts.load(`16px "${f}"`)));
    return results.map((faces) => faces.length);
  });
  assertEqual(loaded, [1, 1, 1, 1], 'font faces loaded');
});

test('a page pre-rendered light turns dark after hydration when the system asks for dark', async ({ browser, baseUrl }) => {
  const context = await browser.newContext({ colorScheme: 'dark' });
  try {
    const page = await context.newPage();
    await page.goto(`${baseUrl}/nope`);
    const heading = page.getByText("This screen doesn't exist.").first();
    await heading.waitFor();
    // The heading's text colour comes from the styled theme: dark text would mean the light theme stayed.
    await page.waitForFunction(() => {
      const el = [...document.querySelectorAll('h1')].find((d) => d.textContent === "This screen doesn't exist.");
      if (!el) return false;
      const [r, g, b] = getComputedStyle(el).color.match(/\d+/g)!.map(Number);
      return r + g + b > 3 * 160;
    }, undefined, { timeout: 5000 });
  } finally {
    await context.close();
  }
});
