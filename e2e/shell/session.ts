import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chmodSync, closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';

// The real program under a private X server, driven through WebKitWebDriver. Every session has its own display,
// XDG folders and runtime folder, so no launch ever hands over to another running copy.

export function sleep(ms: number): Promise<void> {
  return new Promise((r) => setTimeout(r, ms));
}

export async function waitFor<T>(probe: () => Promise<T | undefined | null | false>, ms = 15000, what = 'condition'): Promise<T> {
  const until = Date.now() + ms;
  let last: unknown;
  for (;;) {
    try {
      const v = await probe();
      if (v) return v;
    } catch (e) {
      last = e;
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}${last ? `: ${String(last)}` : ''}`);
    await sleep(100);
  }
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const port = (s.address() as { port: number }).port;
      s.close(() => resolve(port));
    });
  });
}

function stopTree(child: ChildProcess | undefined): void {
  if (!child?.pid || child.exitCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

export class XDisplay {
  private server?: ChildProcess;
  name = '';

  async start(): Promise<void> {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
      detached: true,
    });
    this.server = server;
    const fd = server.stdio[3] as NodeJS.ReadableStream;
    this.name = await new Promise<string>((resolve, reject) => {
      let text = '';
      fd.on('data', (d: Buffer) => {
        text += d.toString();
        if (text.includes('\n')) resolve(`:${text.trim()}`);
      });
      server.once('exit', () => reject(new Error('Xvfb did not start')));
    });
  }

  stop(): void {
    stopTree(this.server);
  }
}

export class TempHome {
  readonly root = mkdtempSync(path.join(tmpdir(), 'corvessa-e2e-shell-'));

  constructor() {
    for (const d of ['data', 'config', 'cache', 'run']) mkdirSync(path.join(this.root, d));
    chmodSync(path.join(this.root, 'run'), 0o700);
    this.installBrowserCapture();
  }

  // The desktop's browser, as far as this home is concerned: a handler for http and https that only writes the
  // URL it was given to a file, so tests see what the shell opened in the system browser.
  private installBrowserCapture(): void {
    const script = path.join(this.root, 'browser.sh');
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.capturedFile()}'\n`);
    chmodSync(script, 0o755);
    const apps = path.join(this.root, 'data', 'applications');
    mkdirSync(apps, { recursive: true });
    writeFileSync(
      path.join(apps, 'e2e-browser.desktop'),
      `[Desktop Entry]\nType=Application\nName=E2E browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
    );
    writeFileSync(
      path.join(this.root, 'config', 'mimeapps.list'),
      '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n',
    );
  }

  capturedFile(): string {
    return path.join(this.root, 'opened.txt');
  }

  opened(): string[] {
    if (!existsSync(this.capturedFile())) return [];
    return readFileSync(this.capturedFile(), 'utf8').split('\n').filter(Boolean);
  }

  env(): Record<string, string> {
    return {
      XDG_DATA_HOME: path.join(this.root, 'data'),
      XDG_CONFIG_HOME: path.join(this.root, 'config'),
      XDG_CACHE_HOME: path.join(this.root, 'cache'),
      XDG_RUNTIME_DIR: path.join(this.root, 'run'),
    };
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }
}

interface WebDriverReply {
  value: unknown;
}

export class ShellSession {
  private driver?: ChildProcess;
  private base = '';
  private session = '';
  readonly display = new XDisplay();
  readonly home = new TempHome();
  private clipboardOwner?: ChildProcess;

  constructor(private readonly binary: string, private readonly extraEnv: Record<string, string> = {}) {}

  env(): NodeJS.ProcessEnv {
    return { ...process.env, ...this.home.env(), ...this.extraEnv, DISPLAY: this.display.name };
  }

  async start(): Promise<void> {
    await this.display.start();
    // WebKitWebDriver probes for a free inspector port for the program; if another process takes it first the
    // program never connects, so a session that does not come up in time is tried again with a fresh driver.
    let last = '';
    for (let attempt = 0; attempt < 3 && !this.session; attempt++) {
      const port = await freePort();
      // The program inherits the driver's output: with CORVESSA_SHELL_CONSOLE set, the page's console lands there.
      const log = openSync(this.logFile(), 'a');
      this.driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: this.env(), stdio: ['ignore', log, log], detached: true });
      closeSync(log);
      this.base = `http://127.0.0.1:${port}`;
      await waitFor(async () => (await fetch(`${this.base}/status`)).ok, 10000, 'WebKitWebDriver');
      const caps = { capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: this.binary, args: ['--automation'] } } } };
      try {
        const r = await fetch(`${this.base}/session`, { method: 'POST', body: JSON.stringify(caps), signal: AbortSignal.timeout(45000) });
        const reply = (await r.json()) as { value: { sessionId?: string } };
        if (reply.value.sessionId) this.session = `${this.base}/session/${reply.value.sessionId}`;
        else last = JSON.stringify(reply);
      } catch (e) {
        last = String(e);
      }
      if (!this.session) stopTree(this.driver);
    }
    if (!this.session) throw new Error(`no WebDriver session: ${last}`);
    await this.command('POST', '/timeouts', { script: 60000 });
    await waitFor(
      async () => {
        const [href, state] = (await this.execute('return [location.href, document.readyState];')) as [string, string];
        return href.startsWith('corvessa://app/') && state === 'complete';
      },
      30000,
      'the start page',
    );
  }

  logFile(): string {
    return path.join(this.home.root, 'program.log');
  }

  // What the driver and the program wrote so far (the page's console among it, when asked for).
  output(): string {
    return existsSync(this.logFile()) ? readFileSync(this.logFile(), 'utf8') : '';
  }

  async command(method: string, pathname: string, body?: unknown): Promise<unknown> {
    const r = await fetch(this.session + pathname, { method, body: body === undefined ? undefined : JSON.stringify(body) });
    const reply = (await r.json()) as WebDriverReply;
    const value = reply.value as { error?: string } | null;
    if (value && typeof value === 'object' && 'error' in value) throw new Error(`${pathname}: ${JSON.stringify(value)}`);
    return reply.value;
  }

  execute(script: string, args: unknown[] = []): Promise<unknown> {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `body` is an async function body; its value comes back.
  async run(body: string, args: unknown[] = []): Promise<unknown> {
    const script =
      'const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);' +
      `(async () => {${body}})().then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ error: String(e) }));`;
    const r = (await this.command('POST', '/execute/async', { script, args })) as { ok?: unknown; error?: string };
    if (r.error) throw new Error(`page: ${r.error}`);
    return r.ok;
  }

  async pathname(): Promise<string> {
    return (await this.execute('return location.pathname;')) as string;
  }

  // A later start of the program with `args`, as the desktop would run it for a link.
  secondLaunch(args: string[]): { status: number | null; stderr: string } {
    const r = spawnSync(this.binary, args, { env: this.env(), timeout: 20000, encoding: 'utf8' });
    return { status: r.status, stderr: r.stderr };
  }

  // URLs the shell handed to the system browser so far.
  openedInBrowser(): string[] {
    return this.home.opened();
  }

  xdotool(args: string[]): string {
    return spawnSync('xdotool', args, { env: this.env(), encoding: 'utf8' }).stdout.trim();
  }

  async press(keys: string): Promise<void> {
    const window = await waitFor(async () => this.xdotool(['search', '--onlyvisible', '--name', 'Corvessa']).split('\n').pop(), 10000, 'the window');
    this.xdotool(['windowactivate', '--sync', window]);
    this.xdotool(['key', '--clearmodifiers', keys]);
    await sleep(150);
  }

  async holdClipboard(text: string): Promise<void> {
    const file = path.join(this.home.root, 'clip.txt');
    writeFileSync(file, text);
    this.clipboardOwner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-t', 'UTF8_STRING', file], {
      env: this.env(),
      stdio: 'ignore',
      detached: true,
    });
    await waitFor(
      async () => spawnSync('xclip', ['-o', '-selection', 'clipboard', '-t', 'TARGETS'], { env: this.env(), encoding: 'utf8' }).stdout.includes('UTF8_STRING'),
      5000,
      'the clipboard',
    );
  }

  screenshot(file: string): void {
    spawnSync('import', ['-window', 'root', file], { env: this.env() });
  }

  async stop(): Promise<void> {
    stopTree(this.clipboardOwner);
    if (this.session) await fetch(this.session, { method: 'DELETE' }).catch(() => {});
    stopTree(this.driver);
    this.display.stop();
    this.home.remove();
  }
}
