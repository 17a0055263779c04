import { signInThroughLogin } from './accounts-signin';
import { assert, assertEqual, test } from './harness';

// Browser push in Chromium against the local service. The build has no push project configured, so the app asks
// for nothing; the worker script is still part of the build and answers the page's handshake.

test('the push worker is served at the site root and answers the handshake: no push project is configured', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  const script = await page.request.get(`${baseUrl}/firebase-messaging-sw.js`);
  assertEqual(script.status(), 200, 'the worker script');
  assert(/javascript/.test(script.headers()['content-type'] ?? ''), `the worker's type: ${script.headers()['content-type']}`);
  const body = await script.text();
  assert(!/importScripts|https?:\/\//.test(body), 'the worker loads nothing from elsewhere');

  await page.goto(`${baseUrl}/login`);
  const reply = await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.register('/firebase-messaging-sw.js');
    await navigator.serviceWorker.ready;
    const worker = registration.active ?? (await navigator.serviceWorker.ready).active;
    if (!worker) return { error: 'no active worker' };
    return new Promise<unknown>((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = (event) => resolve(event.data);
      worker.postMessage({ type: 'INIT_FIREBASE' }, [channel.port2]);
    });
  });
  assertEqual(reply, { type: 'FIREBASE_INITIALIZED', error: 'Push messaging is not configured' }, 'the handshake');
});

test('signed in without a push project, the page asks for no permission and registers no worker', async ({ baseUrl, newPage }) => {
  const page = await newPage();
  await page.addInitScript(() => {
    const w = window as unknown as { __permissionAsked: number };
    w.__permissionAsked = 0;
    if (typeof Notification !== 'undefined') {
      Notification.requestPermission = async () => {
        w.__permissionAsked += 1;
        return 'default';
      };
    }
  });
  await signInThroughLogin(page, baseUrl, `push-${Date.now()}@example.com`);
  // The notification stream opens well after the push provider has started.
  const deadline = Date.now() + 30000;
  while (((await (await fetch(`${baseUrl}/__local/notifications`)).json()) as { streams: number }).streams === 0) {
    assert(Date.now() < deadline, 'the notification stream did not open');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  const seen = await page.evaluate(async () => ({
    asked: (window as unknown as { __permissionAsked: number }).__permissionAsked,
    workers: (await navigator.serviceWorker.getRegistrations()).length,
  }));
  assertEqual(seen, { asked: 0, workers: 0 }, 'permission prompts and worker registrations');
});
