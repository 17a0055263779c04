import { spawn, type ChildProcess } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';

import type { Browser } from 'playwright-core';

import { chatStreamKey } from '../../local-service/src/chat/gateway';
import { SEEDED_PEOPLE } from '../../local-service/src/chat/seed';
import { openGateway } from '../../local-service/src/testing/gatewayClient';
import { accessToken } from '../browser/chat-room-page';

import { ShellSession, waitFor } from './session';

// Desktop toasts end to end: the shell on its own session bus with a notification service of the test's own
// (notification-daemon.py), signed in, a colleague's mention while the window has no focus, and a click on the toast.

const DAEMON = path.join(__dirname, 'notification-daemon.py');
// The browser leg of the shell's sign-in signs this person in.
const SIGNED_IN_EMAIL = 'ada@example.com';
const PRIYA = SEEDED_PEOPLE[1];
const TEST_TOAST_TITLE = 'Corvessa';

export interface DesktopNotificationTestKit {
  test(name: string, run: (shell: ShellSession, service?: { browser: Browser }) => Promise<void>, options: { service?: boolean; start?: boolean }): void;
  binary: string;
  appUrl: string;
  signIn(shell: ShellSession, browser: Browser): Promise<void>;
}

interface Notify {
  id: number;
  summary: string;
  body: string;
  actions: string[];
}

function stop(child: ChildProcess | undefined): void {
  if (!child?.pid || child.exitCode !== null) return;
  try {
    process.kill(-child.pid, 'SIGTERM');
  } catch {
    // already gone
  }
}

/** A session bus of the test's own, so that no other program's notification service answers. */
async function privateBus(): Promise<{ address: string; stop(): void }> {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'], detached: true });
  const address = await new Promise<string>((resolve, reject) => {
    createInterface({ input: daemon.stdout! }).once('line', (line) => resolve(line.trim()));
    daemon.once('exit', () => reject(new Error('dbus-daemon did not start')));
  });
  return { address, stop: () => stop(daemon) };
}

async function notificationService(busAddress: string) {
  const child = spawn('/usr/bin/python3', [DAEMON], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
    stdio: ['pipe', 'pipe', 'inherit'],
    detached: true,
  });
  const shown: Notify[] = [];
  let ready = false;
  createInterface({ input: child.stdout! }).on('line', (line) => {
    const record = JSON.parse(line) as { ready?: boolean; notify?: Notify };
    if (record.ready) ready = true;
    if (record.notify) shown.push(record.notify);
  });
  await waitFor(async () => ready, 15000, 'the notification service on the bus');
  return {
    shown,
    invoke: (id: number, action: string) => child.stdin!.write(`invoke ${id} ${action}\n`),
    stop: () => stop(child),
  };
}

/** openbox on the session's display: focus and minimizing need a window manager. */
async function windowManager(shell: ShellSession): Promise<ChildProcess> {
  const wm = spawn('openbox', [], { env: shell.env(), stdio: 'ignore', detached: true });
  await waitFor(
    async () => (await new Promise<string>((resolve) => {
      const probe = spawn('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: shell.env() });
      let out = '';
      probe.stdout.on('data', (d: Buffer) => (out += d.toString()));
      probe.on('close', () => resolve(out));
    })).includes('window id'),
    15000,
    'openbox',
  );
  return wm;
}

const mainWindow = (shell: ShellSession) => shell.xdotool(['search', '--onlyvisible', '--name', '^Corvessa$']).split('\n').filter(Boolean)[0] ?? '';

export function registerDesktopNotificationTests({ test, binary, appUrl, signIn }: DesktopNotificationTestKit): void {
  test(
    "a colleague's mention while the window has no focus raises one toast; its click brings the window back at the notification",
    async (_unused, service) => {
      if (!service) throw new Error('the test needs the local service');
      const bus = await privateBus();
      let daemon: Awaited<ReturnType<typeof notificationService>> | undefined;
      let wm: ChildProcess | undefined;
      const shell = new ShellSession(binary, { CORVESSA_SHELL_CONSOLE: '1', DBUS_SESSION_BUS_ADDRESS: bus.address });
      let priya: Awaited<ReturnType<typeof openGateway>> | undefined;
      try {
        priya = await openGateway(appUrl, await accessToken(appUrl, PRIYA.email));
        const colleague = priya;
        daemon = await notificationService(bus.address);
        const notifications = daemon;
        await shell.start();
        wm = await windowManager(shell);
        await signIn(shell, service.browser);
        // The first run asks for permission with a test toast, which carries no route.
        await waitFor(async () => notifications.shown.find((n) => n.summary === TEST_TOAST_TITLE), 30000, 'the first-run test toast');

        const seeded = await fetch(`${appUrl}/__local/chat/seed`, { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ room: `toast-${Date.now()}`, count: 0 }) });
        const roomId = ((await seeded.json()) as { room_id: string }).room_id;
        const people = (await (await fetch(`${appUrl}/__local/chat/people`)).json()) as { people: { user_id: string; name: string; email: string }[] };
        const ada = people.people.find((p) => p.email === SIGNED_IN_EMAIL);
        if (!ada) throw new Error('the signed-in person is not in the workspace');

        const window = await waitFor(async () => mainWindow(shell), 10000, 'the main window');
        shell.xdotool(['windowminimize', '--sync', window]);
        await waitFor(async () => (await shell.execute('return document.hasFocus();')) === false, 15000, 'the window without the focus');

        const key = chatStreamKey(roomId);
        colleague.send('subscribe', { stream_key: key });
        const sent = `toast-${Date.now()}`;
        colleague.command(key, 'send_message', {
          message: `{@}[${ada.name}](mention://${ada.user_id}) the quarterly numbers are in`,
          original_message_id: sent,
          send_request_id: sent,
          thread_root_id: null,
        });
        const toast = await waitFor(async () => notifications.shown.find((n) => n.summary !== TEST_TOAST_TITLE), 30000, 'the toast of the mention');
        const listed = (await (await fetch(`${appUrl}/__local/notifications/list?email=${encodeURIComponent(SIGNED_IN_EMAIL)}`)).json()) as {
          notifications: { id: string; title: string; message: string; entity_id: string }[];
        };
        const record = listed.notifications.find((n) => n.entity_id === roomId);
        if (!record) throw new Error(`no notification of the mention in ${JSON.stringify(listed)}`);
        if (toast.summary !== record.title || toast.body !== record.message) {
          throw new Error(`the toast shows ${JSON.stringify([toast.summary, toast.body])}, the notification is ${JSON.stringify([record.title, record.message])}`);
        }
        if (!toast.actions.includes('default')) throw new Error(`the toast cannot be clicked: ${JSON.stringify(toast.actions)}`);

        notifications.invoke(toast.id, 'default');
        await waitFor(
          async () => shell.xdotool(['getactivewindow']) === window && mainWindow(shell) === window,
          20000,
          'the main window shown and focused',
        );
        const route = await waitFor(
          async () => {
            const href = decodeURIComponent((await shell.execute('return location.pathname + location.search;')) as string);
            return href.startsWith('/n') && href.includes(record.id) ? href : undefined;
          },
          20000,
          `the route of notification ${record.id}`,
        );
        const mentionToasts = notifications.shown.filter((n) => n.summary !== TEST_TOAST_TITLE);
        if (mentionToasts.length !== 1) throw new Error(`${mentionToasts.length} toasts for one mention (window at ${route})`);
      } finally {
        await priya?.close();
        stop(wm);
        await shell.stop();
        daemon?.stop();
        bus.stop();
      }
    },
    { service: true, start: false },
  );
}
