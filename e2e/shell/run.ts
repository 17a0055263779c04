import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';

import { chromium, type Browser } from 'playwright-core';

import { startLocalService } from '../../local-service/src/server';
import { CHROMIUM } from '../browser/chromium';

import { ShellSession, sleep, waitFor } from './session';

// Shell tests with the real web build embedded, each in its own X server and XDG folders.
// Ends with "e2e-shell: N passed, N failed".

const ROOT = path.resolve(__dirname, '..', '..');
const DIST = path.join(ROOT, 'dist', 'web');
const BINARY = path.resolve(ROOT, process.env.CORVESSA_SHELL ?? 'build/shell/corvessa');
export const ARTIFACTS = path.join(ROOT, 'e2e', 'artifacts');
// The embedded build is a production-stage build; its links use this scheme.
const SCHEME = 'chat.corvessa';
// Its web address, where links to routes that only the web serves are opened.
const APP_URL = 'http://127.0.0.1:3000';

interface ShellTest {
  name: string;
  run(shell: ShellSession, service?: Service): Promise<void>;
  // As `make run` does it: the local service up and `setUp` done before the program starts.
  service?: boolean;
  setUp?(shell: ShellSession): void;
}

const tests: ShellTest[] = [];
const test = (name: string, run: ShellTest['run'], options: Pick<ShellTest, 'service' | 'setUp'> = {}) =>
  tests.push({ name, run, ...options });

function assert(condition: unknown, message: string): asserts condition {
  if (!condition) throw new Error(message);
}

function assertEqual<T>(actual: T, expected: T, what: string): void {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${what}: expected ${JSON.stringify(expected)}, got ${JSON.stringify(actual)}`);
  }
}

// Signed out, the start route settles on the login page; the bridges are mounted by then.
const SIGN_IN_BUTTON = '[aria-label="Continue with Email"]';
async function clientReady(shell: ShellSession): Promise<void> {
  await waitFor(
    async () => (await shell.pathname()) === '/login' && shell.execute(`return !!document.querySelector('${SIGN_IN_BUTTON}');`),
    40000,
    'the login page',
  );
}

interface Service {
  browser: Browser;
  close(): Promise<void>;
}

// The embedded client talks to the service on its default address, so the service must have port 3000.
async function startService(): Promise<Service> {
  const service = await startLocalService({ port: 3000, distDir: DIST, quiet: true }).catch((e: unknown) => {
    throw new Error(`the local service needs 127.0.0.1:3000 for the embedded client: ${String(e)}`);
  });
  const browser = await chromium.launch({ executablePath: CHROMIUM, headless: true, args: ['--disable-gpu', '--no-first-run'] });
  return {
    browser,
    async close() {
      await browser.close();
      await service.close();
    },
  };
}

// The browser leg, as the system browser does it: Chromium opens the start page the shell handed over, the local
// service's sign-in page takes an e-mail, and the page ends on the link back to the program.
async function browserLeg(shell: ShellSession, browser: Browser, start: string): Promise<string> {
  const startUrl = new URL(start);
  assertEqual(startUrl.origin + startUrl.pathname, `${APP_URL}/login`, 'start page');
  const fragment = new URLSearchParams(startUrl.hash.slice(1));
  assertEqual(fragment.get('desktop_scheme'), SCHEME, 'scheme handed to the browser');
  assert((fragment.get('desktop_authorize') ?? '').startsWith(`${APP_URL}/user_management/authorize?`), `authorize URL: ${fragment.get('desktop_authorize')}`);
  await waitFor(async () => shell.execute('return document.body.innerText.includes("Continue sign-in in your browser");'), 10000, 'the sign-in prompt');

  const page = await browser.newPage();
  await page.route(`${SCHEME}://**`, (route) => route.abort());
  await page.goto(start);
  await page.waitForURL(/\/user_management\/authorize\?/, { timeout: 20000 });
  await page.fill('input[name="email"]', 'ada@example.com');
  await Promise.all([page.waitForURL(/\/login\?/, { timeout: 20000 }), page.click('button[type="submit"]')]);
  const link = await page.locator(`a[href^="${SCHEME}://auth/callback?state="]`).first().getAttribute('href', { timeout: 20000 });
  assert(link, 'the callback link');
  await page.close();
  return link;
}

// The desktop sign-in end to end: the shell's button opens the start page through the opener (recorded by the
// session's system browser), Chromium completes the browser leg, and `deliver` hands the link back to the program.
async function signIn(shell: ShellSession, browser: Browser, deliver = (link: string) => shell.secondLaunch([link])): Promise<void> {
  await clientReady(shell);
  await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
  const start = await waitFor(async () => shell.openedInBrowser()[0], 20000, 'the start page in the system browser');
  const link = await browserLeg(shell, browser, start);
  const launch = deliver(link);
  assertEqual(launch.status, 0, `the callback handed to the program (${launch.stderr})`);
  await waitFor(async () => (await shell.pathname()).startsWith('/h'), 30000, 'the window on /h');
  await waitFor(async () => !(await shell.execute('return document.body.innerText.includes("Continue sign-in in your browser");')), 10000, 'the prompt closed');
}

// `make run`'s own install step, into this session's XDG folders.
function installDesktopEntry(shell: ShellSession): void {
  const install = spawnSync('bash', [path.join(ROOT, 'scripts', 'desktop-entry.sh'), 'install', BINARY], { env: shell.env(), encoding: 'utf8' });
  assertEqual(install.status, 0, `desktop entry install (${install.stderr})`);
  for (const scheme of ['chat.corvessa', 'corvessa-preview', 'corvessachat']) {
    const query = spawnSync('xdg-mime', ['query', 'default', `x-scheme-handler/${scheme}`], { env: shell.env(), encoding: 'utf8' });
    assertEqual(query.stdout.trim(), 'chat.corvessa.desktop', `the handler of ${scheme} links`);
  }
}

// What the browser does with a link of another program's scheme: it asks the desktop to open it.
function xdgOpen(shell: ShellSession, link: string): { status: number | null; stderr: string } {
  const env = shell.env();
  for (const key of ['XDG_CURRENT_DESKTOP', 'DESKTOP_SESSION', 'BROWSER']) delete env[key];
  const r = spawnSync('xdg-open', [link], { env, timeout: 20000, encoding: 'utf8' });
  return { status: r.status, stderr: r.stderr };
}

const LOGIN_BUTTONS = ['Continue with Google', 'Continue with Apple', 'Continue with Email'];

// Each sign-in button by its own label and not disabled (a running sign-in relabels the pressed one).
async function loginButtonsReady(shell: ShellSession): Promise<boolean> {
  return (await shell.execute(
    `return arguments[0].every((label) => { const b = document.querySelector('[aria-label="' + label + '"]'); return b && b.getAttribute('aria-disabled') !== 'true'; });`,
    [LOGIN_BUTTONS],
  )) as boolean;
}

async function signedIn(shell: ShellSession, run: () => Promise<void>): Promise<void> {
  const service = await startService();
  try {
    await signIn(shell, service.browser);
    await run();
  } finally {
    await service.close();
  }
}

test('the page runs in the shell: the bridge is there and the shell answers the app version', async (shell) => {
  await clientReady(shell);
  const seen = await shell.run('return [window.__CORVESSA__ !== undefined, await window.__CORVESSA__.invoke("plugin:app|version")];');
  assertEqual(seen, [true, '1.243.1'], 'bridge and version');
});

test('signed in, a second launch with a scheme link navigates the running window; other links do not', async (shell) => {
  await signedIn(shell, async () => {
    const other = shell.secondLaunch(['corvessachat://h/elsewhere']);
    assertEqual(other.status, 0, `second launch exit status (${other.stderr})`);
    await sleep(1500);
    assert((await shell.pathname()) !== '/h/elsewhere', 'a link of another stage scheme is not navigated');

    const launch = shell.secondLaunch([`${SCHEME}://h/room-42`]);
    assertEqual(launch.status, 0, `second launch exit status (${launch.stderr})`);
    await waitFor(async () => (await shell.pathname()) === '/h/room-42', 15000, 'the window on /h/room-42');
    await sleep(1000);
    assertEqual(await shell.pathname(), '/h/room-42', 'the window stays on the linked room');
    mkdirSync(ARTIFACTS, { recursive: true });
    shell.screenshot(path.join(ARTIFACTS, 'shell-deep-link.png'));
  });
});

test('a scheme link to a route the shell does not serve opens on the web in the system browser', async (shell) => {
  await clientReady(shell);
  const before = await shell.pathname();
  const launch = shell.secondLaunch([`${SCHEME}://f?path=%2Ftmp%2Fa.txt`]);
  assertEqual(launch.status, 0, 'second launch');
  const opened = await waitFor(async () => (shell.openedInBrowser().length ? shell.openedInBrowser() : undefined), 15000, 'the browser');
  assertEqual(opened, [`${APP_URL}/f?path=%2Ftmp%2Fa.txt`], 'opened in the browser');
  assertEqual(await shell.pathname(), before, 'the window stays where it was');
});

test('"Paste and Match Style" with text on the clipboard fills the focused input', async (shell) => {
  await clientReady(shell);
  await shell.run(`
    const el = document.createElement('input');
    el.id = 'e2e-paste';
    el.maxLength = 40;
    el.style.cssText = 'position:fixed;top:40px;left:10px;z-index:99999';
    document.body.appendChild(el);
    window.__inputs = 0;
    el.addEventListener('input', () => window.__inputs++);
    el.value = 'say: ';
    el.focus();
    el.setSelectionRange(5, 5);
  `);
  await shell.holdClipboard('hello <b>plain</b>');
  await shell.press('ctrl+shift+v');
  const value = await waitFor(async () => {
    const v = (await shell.execute('return document.getElementById("e2e-paste").value;')) as string;
    return v !== 'say: ' ? v : undefined;
  }, 10000, 'the pasted text');
  assertEqual(value, 'say: hello <b>plain</b>', 'field value');
  assert(((await shell.execute('return window.__inputs;')) as number) >= 1, 'the field reported input');
});

test('signed in, Backspace outside a field does not navigate back; inside a field it edits', async (shell) => {
  await signedIn(shell, async () => {
    const launch = shell.secondLaunch([`${SCHEME}://h/first`]);
    assertEqual(launch.status, 0, 'second launch');
    await waitFor(async () => (await shell.pathname()) === '/h/first', 15000, '/h/first');
    await sleep(1200);
    shell.secondLaunch([`${SCHEME}://h/second`]);
    await waitFor(async () => (await shell.pathname()) === '/h/second', 15000, '/h/second');
    await shell.run(`
      window.__backspace = [];
      window.addEventListener('keydown', (e) => { if (e.key === 'Backspace') window.__backspace.push(e.defaultPrevented); });
      document.activeElement && document.activeElement.blur && document.activeElement.blur();
    `);
    await shell.press('BackSpace');
    await sleep(1000);
    assertEqual(await shell.pathname(), '/h/second', 'address after Backspace on the page');
    assertEqual(await shell.execute('return window.__backspace;'), [true], 'Backspace cancelled on the page');

    await shell.run(`
      const el = document.createElement('input');
      el.id = 'e2e-back';
      el.style.cssText = 'position:fixed;top:40px;left:10px;z-index:99999';
      document.body.appendChild(el);
      el.value = 'abc';
      el.focus();
      el.setSelectionRange(3, 3);
    `);
    await shell.press('BackSpace');
    await waitFor(async () => (await shell.execute('return document.getElementById("e2e-back").value;')) === 'ab', 5000, 'the field edited');
    assertEqual(await shell.execute('return window.__backspace;'), [true, false], 'Backspace in the field is left alone');
  });
});

test('the whole desktop sign-in: the browser leg in Chromium, the callback as a second launch, the window signed in on /h', async (shell) => {
  await signedIn(shell, async () => {
    await sleep(1500);
    assert((await shell.pathname()).startsWith('/h'), `still on /h: ${await shell.pathname()}`);
    mkdirSync(ARTIFACTS, { recursive: true });
    shell.screenshot(path.join(ARTIFACTS, 'shell-signed-in.png'));
  });
});

test(
  'sign-in through the desktop entry: the browser hands the callback to xdg-open, which starts the program again',
  async (shell, service) => {
    await signIn(shell, service!.browser, (link) => xdgOpen(shell, link));
  },
  { service: true, setUp: installDesktopEntry },
);

test(
  'cancelling a desktop sign-in while it waits for the browser gives the buttons back at once',
  async (shell) => {
    await clientReady(shell);
    await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
    await waitFor(async () => shell.openedInBrowser().length === 1, 20000, 'the start page in the system browser');
    await waitFor(async () => shell.execute('return !!document.querySelector(\'[aria-label="Cancel sign-in"]\');'), 10000, 'the sign-in prompt');
    assert(!(await loginButtonsReady(shell)), 'the buttons are held while the sign-in runs');
    await shell.execute('document.querySelector(\'[aria-label="Cancel sign-in"]\').click();');
    await waitFor(async () => !(await shell.execute('return document.body.innerText.includes("Continue sign-in in your browser");')), 5000, 'the prompt closed');
    await waitFor(() => loginButtonsReady(shell), 2000, 'every sign-in button enabled with its own label');
    await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
    await waitFor(async () => shell.openedInBrowser().length === 2, 20000, 'a new sign-in opened in the system browser');
  },
  { service: true },
);

async function main(): Promise<number> {
  const filter = process.argv[2];
  const chosen = tests.filter((t) => !filter || t.name.includes(filter));
  if (!existsSync(BINARY)) {
    console.log(`${BINARY} is missing: run \`make build\` first`);
    console.log(`e2e-shell: 0 passed, ${chosen.length} failed`);
    return 1;
  }
  let passed = 0;
  let failed = 0;
  for (const t of chosen) {
    const started = Date.now();
    const shell = new ShellSession(BINARY);
    let service: Service | undefined;
    try {
      if (t.service) service = await startService();
      t.setUp?.(shell);
      await shell.start();
      await t.run(shell, service);
      passed += 1;
      console.log(`  ✓ ${t.name} (${Date.now() - started} ms)`);
    } catch (error) {
      failed += 1;
      console.log(`  ✗ ${t.name}\n      ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`);
    } finally {
      await shell.stop();
      await service?.close();
    }
  }
  console.log(`e2e-shell: ${passed} passed, ${failed} failed`);
  return failed === 0 ? 0 : 1;
}

main().then(
  (code) => process.exit(code),
  (error) => {
    console.log(error instanceof Error ? error.stack : String(error));
    console.log('e2e-shell: 0 passed, 1 failed');
    process.exit(1);
  },
);
