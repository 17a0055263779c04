import { spawnSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { chromium, type Browser } from 'playwright-core';

import { startLocalService } from '../../local-service/src/server';
import { CHROMIUM } from '../browser/chromium';

import { registerDesktopNotificationTests } from './desktop-notifications';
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
// The update test builds (shell/tests/update_programs): the configured version and a higher one, both trusting the
// key pair of this build folder and reading their manifest from the local service.
const UPDATE_DIR = path.resolve(path.dirname(BINARY), 'update-test');
const UPDATE_OLD = path.join(UPDATE_DIR, 'corvessa_update_old');
const UPDATE_NEW = path.join(UPDATE_DIR, 'corvessa_update_new');
const UPDATE_KEY = path.join(UPDATE_DIR, 'update-test.key');

interface ShellTest {
  name: string;
  run(shell: ShellSession, service?: Service): Promise<void>;
  // As `make run` does it: the local service up and `setUp` done before the program starts.
  service?: boolean;
  setUp?(shell: ShellSession): void;
  // False: the test starts its own programs; the session it is given is never started.
  start?: boolean;
}

const tests: ShellTest[] = [];
const test = (name: string, run: ShellTest['run'], options: Pick<ShellTest, 'service' | 'setUp' | 'start'> = {}) =>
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
  const updates = existsSync(UPDATE_KEY) ? { keyFile: UPDATE_KEY } : undefined;
  const service = await startLocalService({ port: 3000, distDir: DIST, quiet: true, updates }).catch((e: unknown) => {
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

async function withService(run: (service: Service) => Promise<void>): Promise<void> {
  const service = await startService();
  try {
    await run(service);
  } finally {
    await service.close();
  }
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

// A channel every signed-in person belongs to, so a link to it opens the room and stays there.
async function seededRoom(name: string): Promise<string> {
  const reply = await fetch(`${APP_URL}/__local/chat/seed`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ room: name, count: 0 }) });
  if (!reply.ok) throw new Error(`seeding a room: ${reply.status}`);
  return ((await reply.json()) as { room_id: string }).room_id;
}

test('signed in, a second launch with a scheme link navigates the running window; other links do not', async (shell) => {
  await signedIn(shell, async () => {
    const other = shell.secondLaunch(['corvessachat://h/elsewhere']);
    assertEqual(other.status, 0, `second launch exit status (${other.stderr})`);
    await sleep(1500);
    assert((await shell.pathname()) !== '/h/elsewhere', 'a link of another stage scheme is not navigated');

    const room = await seededRoom('deep-link');
    const launch = shell.secondLaunch([`${SCHEME}://h/${room}`]);
    assertEqual(launch.status, 0, `second launch exit status (${launch.stderr})`);
    await waitFor(async () => (await shell.pathname()) === `/h/${room}`, 15000, `the window on /h/${room}`);
    await sleep(1000);
    assertEqual(await shell.pathname(), `/h/${room}`, 'the window stays on the linked room');
    mkdirSync(ARTIFACTS, { recursive: true });
    shell.screenshot(path.join(ARTIFACTS, 'shell-deep-link.png'));
  });
});

test('start-up sets up every desktop bridge: no setup failure on the console', async (shell) => {
  await withService(async () => {
    await clientReady(shell);
    // The console is written as it comes: once a line logged now is in, so is everything from the start.
    await shell.execute('console.error("e2e-console-probe");');
    await waitFor(async () => shell.output().includes('e2e-console-probe'), 10000, 'the page console in the program output');
    const failures = shell.output().split('\n').filter((line) => /setup failed|no reply from the shell/i.test(line));
    assertEqual(failures, [], 'set-up failures on the console');
  });
});

test('signed out, a second launch with a room link goes to the login page with the room as return target; signing in lands in the room', async (shell) => {
  await withService(async (service) => {
    await clientReady(shell);
    const room = await seededRoom('return-target');
    const launch = shell.secondLaunch([`${SCHEME}://h/${room}`]);
    assertEqual(launch.status, 0, `second launch (${launch.stderr})`);
    const login = `/login?returnTo=%2Fh%2F${room}`;
    await waitFor(async () => (await shell.execute('return location.pathname + location.search;')) === login, 15000, login);
    await signIn(shell, service.browser);
    await waitFor(async () => (await shell.pathname()) === `/h/${room}`, 15000, 'the window in the room');
    await sleep(1000);
    assertEqual(await shell.pathname(), `/h/${room}`, 'the window stays in the room');
  });
});

const UNREACHABLE = "Can't reach Corvessa. Trying again…";
const emailDisabled = (shell: ShellSession) => shell.execute(`return document.querySelector('${SIGN_IN_BUTTON}')?.getAttribute('aria-disabled') === 'true';`);

test('the service down at start: the login page says so and opens nothing; once it starts, sign-in works', async (shell) => {
  await waitFor(async () => shell.execute(`return document.body.innerText.includes(${JSON.stringify(UNREACHABLE)});`), 40000, 'the unreachable state');
  assert(await emailDisabled(shell), 'the sign-in buttons are disabled');
  await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
  await sleep(1500);
  assertEqual(shell.openedInBrowser(), [], 'nothing opened in the browser');
  mkdirSync(ARTIFACTS, { recursive: true });
  await sleep(800);
  shell.screenshot(path.join(ARTIFACTS, 'shell-login-unreachable.png'));
  await withService(async (service) => {
    // No connection event here: the back-off poll finds the service (2 s doubling, at most 30 s apart).
    await waitFor(async () => !(await emailDisabled(shell)), 45000, 'the sign-in buttons enabled');
    await signIn(shell, service.browser);
  });
});

test('a desktop sign-in cancelled or failed gives the buttons back at once', async (shell) => {
  await withService(async () => {
    await clientReady(shell);
    await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
    await waitFor(async () => shell.execute('return document.body.innerText.includes("Continue sign-in in your browser");'), 15000, 'the sign-in prompt');
    assert(await shell.execute('return document.body.innerText.includes("Signing in...");'), 'the pressed button reads "Signing in..."');
    mkdirSync(ARTIFACTS, { recursive: true });
    await sleep(800); // the picture only: Xvfb shows the view's last paint
    shell.screenshot(path.join(ARTIFACTS, 'shell-login-signing-in.png'));
    await shell.execute(`document.querySelector('[aria-label="Cancel sign-in"]').click();`);
    await waitFor(async () => !(await emailDisabled(shell)), 5000, 'the buttons back after cancelling');
    assert(!(await shell.execute('return document.body.innerText.includes("Signing in...");')), 'no button reads "Signing in..."');

    // The browser hands back an error for the next attempt.
    await shell.execute(`document.querySelector('${SIGN_IN_BUTTON}').click();`);
    const start = await waitFor(async () => shell.openedInBrowser()[1], 15000, 'the second start page');
    const authorize = new URL(new URLSearchParams(new URL(start).hash.slice(1)).get('desktop_authorize') ?? '');
    const state = authorize.searchParams.get('state');
    const launch = shell.secondLaunch([`${SCHEME}://auth/callback?state=${state}&error=access_denied`]);
    assertEqual(launch.status, 0, 'second launch with the failed callback');
    await waitFor(async () => shell.execute('return document.body.innerText.includes("Could not complete browser sign-in. Please try again.");'), 15000, 'the failure toast');
    await waitFor(async () => !(await emailDisabled(shell)), 5000, 'the buttons back after the failure');
    await sleep(800);
    shell.screenshot(path.join(ARTIFACTS, 'shell-login-failed.png'));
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
    const [first, second] = [await seededRoom('backspace-first'), await seededRoom('backspace-second')];
    const launch = shell.secondLaunch([`${SCHEME}://h/${first}`]);
    assertEqual(launch.status, 0, 'second launch');
    await waitFor(async () => (await shell.pathname()) === `/h/${first}`, 15000, `/h/${first}`);
    await sleep(1200);
    shell.secondLaunch([`${SCHEME}://h/${second}`]);
    await waitFor(async () => (await shell.pathname()) === `/h/${second}`, 15000, `/h/${second}`);
    await shell.run(`
      window.__backspace = [];
      window.addEventListener('keydown', (e) => { if (e.key === 'Backspace') window.__backspace.push(e.defaultPrevented); });
      document.activeElement && document.activeElement.blur && document.activeElement.blur();
    `);
    await shell.press('BackSpace');
    await sleep(1000);
    assertEqual(await shell.pathname(), `/h/${second}`, 'address after Backspace on the page');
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

// --- Updates -------------------------------------------------------------------------------------------------------

async function serveUpdate(body: { version: string; program: string; tamper?: boolean }): Promise<void> {
  const r = await fetch(`${APP_URL}/__local/updates`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
  assertEqual(r.status, 200, `serving the update (${await r.text()})`);
}

// A copy of the older test build in a folder of its own, which the update may replace.
function installedProgram(): { dir: string; program: string } {
  for (const file of [UPDATE_OLD, UPDATE_NEW, UPDATE_KEY]) assert(existsSync(file), `${file} is missing: build the shell first`);
  const dir = mkdtempSync(path.join(tmpdir(), 'corvessa-e2e-update-'));
  const program = path.join(dir, 'corvessa');
  copyFileSync(UPDATE_OLD, program);
  return { dir, program };
}

// The processes running this program file (their image may be a file since replaced: "... (deleted)").
function runningImages(program: string): { pid: number; exe: string }[] {
  const out: { pid: number; exe: string }[] = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const exe = readlinkSync(`/proc/${entry}/exe`);
      if (exe === program || exe === `${program} (deleted)`) out.push({ pid: Number(entry), exe });
    } catch {
      // gone, or not ours to read
    }
  }
  return out;
}

// What the page's updater binding does (lib/desktop/updater): check, then download_and_install with a channel,
// recording the reports and the reply.
const UPDATE_CHECK = 'return await window.__CORVESSA__.invoke("plugin:updater|check");';
const UPDATE_INSTALL = `
  const C = window.__CORVESSA__;
  const events = [];
  const channel = new C.Channel((m) => events.push(m));
  try {
    await C.invoke('plugin:updater|download_and_install', { rid: args[0], onEvent: channel });
    return { ok: true, events };
  } catch (e) {
    return { ok: false, error: String(e), events };
  }
`;

interface DownloadEvent {
  event: string;
  data?: { contentLength?: number; chunkLength?: number };
}

// Percent as the page computes it: floor(received / total × 100), each value once.
function percents(events: DownloadEvent[]): number[] {
  const total = events.find((e) => e.event === 'Started')?.data?.contentLength ?? 0;
  const out: number[] = [];
  let received = 0;
  for (const e of events) {
    if (e.event !== 'Progress' || !total) continue;
    received += e.data?.chunkLength ?? 0;
    const p = Math.min(100, Math.floor((received / total) * 100));
    if (out[out.length - 1] !== p) out.push(p);
  }
  return out;
}

async function startProgram(program: string): Promise<ShellSession> {
  const shell = new ShellSession(program, { CORVESSA_SHELL_CONSOLE: '1' });
  await shell.start();
  await clientReady(shell);
  return shell;
}

test(
  'an update: the check offers the newer version, the install reports progress, replaces the program file, and the program restarts as the new version',
  async () => {
    const { dir, program } = installedProgram();
    let again: ShellSession | undefined;
    try {
      await serveUpdate({ version: '1.244.0', program: UPDATE_NEW });
      const shell = new ShellSession(program, { CORVESSA_SHELL_CONSOLE: '1' });
      try {
        await shell.start();
        await clientReady(shell);
        assertEqual(await shell.run('return await window.__CORVESSA__.invoke("plugin:app|version");'), '1.243.1', 'the installed version');
        const offer = (await shell.run(UPDATE_CHECK)) as { rid: number; version: string; currentVersion: string };
        assertEqual([offer?.version, offer?.currentVersion], ['1.244.0', '1.243.1'], 'the offer');

        const result = (await shell.run(UPDATE_INSTALL, [offer.rid])) as { ok: boolean; error?: string; events: DownloadEvent[] };
        assert(result.ok, `the install: ${result.error}`);
        const size = readFileSync(UPDATE_NEW).length;
        assertEqual(result.events[0], { event: 'Started', data: { contentLength: size } }, 'the first report');
        assertEqual(result.events[result.events.length - 1], { event: 'Finished' }, 'the last report');
        const received = result.events.reduce((n, e) => n + (e.event === 'Progress' ? (e.data?.chunkLength ?? 0) : 0), 0);
        assertEqual(received, size, 'the bytes reported');
        const seen = percents(result.events);
        assert(seen.length > 10 && seen[seen.length - 1] === 100, `percents rise to 100: ${seen.join(',')}`);
        assert(readFileSync(program).equals(readFileSync(UPDATE_NEW)), 'the program file holds the new version');
        const before = runningImages(program);
        assert(before.length === 1 && before[0].exe.endsWith('(deleted)'), `the running image is the replaced file: ${JSON.stringify(before)}`);

        // The page relaunches through the process facility; the same process carries on from the new file.
        await shell.execute('setTimeout(() => window.__CORVESSA__.invoke("plugin:process|restart").catch(() => {}), 100); return true;');
        await waitFor(async () => {
          const now = runningImages(program);
          return now.length === 1 && now[0].pid === before[0].pid && now[0].exe === program;
        }, 20000, 'the restarted program running from the new file');
        await waitFor(async () => shell.xdotool(['search', '--onlyvisible', '--name', '^Corvessa$']) !== '', 30000, 'the restarted window');
      } finally {
        await shell.stop();
      }
      // Started again, the program is the new version.
      again = await startProgram(program);
      assertEqual(await again.run('return await window.__CORVESSA__.invoke("plugin:app|version");'), '1.244.0', 'the version after the update');
      assertEqual(await again.run(UPDATE_CHECK), null, 'no update offered to the new version');
    } finally {
      await again?.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  },
  { service: true, start: false },
);

test(
  'a tampered update: the install is refused, the program file is untouched and the old program still starts',
  async () => {
    const { dir, program } = installedProgram();
    let shell: ShellSession | undefined;
    try {
      await serveUpdate({ version: '1.244.0', program: UPDATE_NEW, tamper: true });
      shell = await startProgram(program);
      const offer = (await shell.run(UPDATE_CHECK)) as { rid: number; version: string };
      assertEqual(offer?.version, '1.244.0', 'the offer');
      const result = (await shell.run(UPDATE_INSTALL, [offer.rid])) as { ok: boolean; error?: string; events: DownloadEvent[] };
      assertEqual([result.ok, result.error], [false, 'The update\'s signature is not valid'], 'the install refused');
      assert(readFileSync(program).equals(readFileSync(UPDATE_OLD)), 'the program file is the old version');
      assertEqual(readdirSync(dir), ['corvessa'], 'nothing left beside the program');
      assertEqual(await shell.run('await window.__CORVESSA__.invoke("plugin:resources|close", { rid: args[0] }); return true;', [offer.rid]), true, 'the update released');
      await shell.stop();
      shell = await startProgram(program);
      assertEqual(await shell.run('return await window.__CORVESSA__.invoke("plugin:app|version");'), '1.243.1', 'the old program starts');
    } finally {
      await shell?.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  },
  { service: true, start: false },
);

// The sidebar's update item, as a user meets it: signed in, the item offers the update found at start; a tampered
// file fails with the toast and leaves the item offering it again, and the good one installs with progress and
// relaunches the program as the new version.
const UPDATE_ITEM = '[data-testid="desktop-update-button"]';
const itemLabel = (shell: ShellSession) =>
  shell.execute(`return document.querySelector('${UPDATE_ITEM}')?.getAttribute('aria-label') ?? null;`) as Promise<string | null>;

test(
  'the sidebar offers the update: a tampered file is refused with a toast, then the install shows progress and restarts as the new version',
  async (_unused, service) => {
    const { dir, program } = installedProgram();
    let again: ShellSession | undefined;
    try {
      await serveUpdate({ version: '1.244.0', program: UPDATE_NEW, tamper: true });
      const shell = new ShellSession(program, { CORVESSA_SHELL_CONSOLE: '1' });
      try {
        await shell.start();
        await signIn(shell, service!.browser);
        const offered = 'Update to version 1.244.0 and restart';
        await waitFor(async () => (await itemLabel(shell)) === offered, 30000, 'the update item offering 1.244.0');
        assert(await shell.execute('return !!document.querySelector(\'[data-testid="desktop-update-callout"]\');'), 'the callout beside the item');

        await shell.execute(`document.querySelector('${UPDATE_ITEM}').click();`);
        await waitFor(
          async () => shell.execute('return document.body.innerText.includes("Couldn\'t install the update. Try again later.");'),
          30000,
          'the failure toast',
        );
        await waitFor(async () => (await itemLabel(shell)) === offered, 10000, 'the item offering the update again');
        assert(readFileSync(program).equals(readFileSync(UPDATE_OLD)), 'the program file is the old version');
        assert(!(await shell.execute('return !!document.querySelector(\'[data-testid="desktop-update-callout"]\');')), 'the callout stays dismissed');

        // The good file now. The page answers with the item's labels as soon as it shows download progress, before
        // the install ends and the program relaunches.
        await serveUpdate({ version: '1.244.0', program: UPDATE_NEW });
        const labels = (await shell.run(`
          const item = () => document.querySelector('${UPDATE_ITEM}');
          const seen = [];
          return await new Promise((resolve) => {
            const note = () => {
              const label = item()?.getAttribute('aria-label');
              if (label && seen[seen.length - 1] !== label) seen.push(label);
              if (label && label.startsWith('Downloading update')) resolve(seen);
            };
            new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-label'] });
            item().click();
            note();
          });
        `)) as string[];
        assert(/^Downloading update… \d+%$/.test(labels[labels.length - 1]), `the item shows download progress: ${JSON.stringify(labels)}`);
        const before = await waitFor(async () => {
          const now = runningImages(program);
          return now.length === 1 && now[0].exe === program && readFileSync(program).equals(readFileSync(UPDATE_NEW)) ? now : undefined;
        }, 60000, 'the program file replaced and the program restarted from it');
        assert(before[0].pid > 0, 'a running program');
        await waitFor(async () => shell.xdotool(['search', '--onlyvisible', '--name', '^Corvessa$']) !== '', 30000, 'the restarted window');
      } finally {
        await shell.stop();
      }
      again = await startProgram(program);
      assertEqual(await again.run('return await window.__CORVESSA__.invoke("plugin:app|version");'), '1.244.0', 'the version after the update');
    } finally {
      await again?.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  },
  { service: true, start: false },
);

registerDesktopNotificationTests({ test, binary: BINARY, appUrl: APP_URL, signIn });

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
    const shell = new ShellSession(BINARY, { CORVESSA_SHELL_CONSOLE: '1' });
    let service: Service | undefined;
    try {
      if (t.service) service = await startService();
      t.setUp?.(shell);
      if (t.start !== false) await shell.start();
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
