import { act, renderHook } from '@testing-library/react';

import { installFakeUpdater, type FakeUpdater } from '@/lib/desktop/testing/fakeUpdater';

import { DESKTOP_UPDATE_CHECK_INTERVAL_MS, useDesktopUpdate, type DesktopUpdateState } from './useDesktopUpdate';

// Lets the bridge's promises and the lazy loads settle.
const settle = () => act(async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve();
});

let shell: FakeUpdater | undefined;

beforeEach(() => jest.useFakeTimers());
afterEach(() => {
  shell?.remove();
  shell = undefined;
  jest.useRealTimers();
  jest.restoreAllMocks();
});

function inShell(version: string | null) {
  shell = installFakeUpdater();
  shell.nextVersion = version;
  return shell;
}

async function mountWithUpdate(version = '2.0.0') {
  const fake = inShell(version);
  const seen: DesktopUpdateState[] = [];
  const hook = renderHook(() => {
    const value = useDesktopUpdate();
    seen.push(value.state);
    return value;
  });
  await settle();
  expect(hook.result.current.state).toEqual({ status: 'available', version });
  return { fake, hook, seen };
}

const percentsOf = (seen: DesktopUpdateState[]) =>
  seen.flatMap((s, i) => (s.status === 'installing' && s.percent !== undefined && seen[i - 1] !== s ? [s.percent] : []));

describe('checking', () => {
  test('outside the shell nothing is asked and the state stays none', async () => {
    const { result } = renderHook(() => useDesktopUpdate());
    await settle();
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    await settle();
    expect(result.current.state).toEqual({ status: 'none' });
    await act(() => result.current.install());
    expect(result.current.state).toEqual({ status: 'none' });
  });

  test('checks at mount and hourly; a newer find replaces the held update, none releases it', async () => {
    const { fake, hook } = await mountWithUpdate('2.0.0');
    expect(fake.commands('plugin:updater|check')).toBe(1);

    fake.nextVersion = '2.1.0';
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS - 1);
    await settle();
    expect(fake.commands('plugin:updater|check')).toBe(1);
    jest.advanceTimersByTime(1);
    await settle();
    expect(hook.result.current.state).toEqual({ status: 'available', version: '2.1.0' });
    expect(fake.closed()).toEqual([101]);

    fake.nextVersion = null;
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    await settle();
    expect(hook.result.current.state).toEqual({ status: 'none' });
    expect(fake.closed()).toEqual([101, 102]);
  });

  test('a failed check warns and leaves the state as it was', async () => {
    const warn = jest.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { fake, hook } = await mountWithUpdate('2.0.0');
    fake.failNextCheck('manifest unreachable');
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    await settle();
    expect(warn).toHaveBeenCalledWith('Desktop update check failed:', new Error('manifest unreachable'));
    expect(hook.result.current.state).toEqual({ status: 'available', version: '2.0.0' });
    expect(fake.closed()).toEqual([]);
  });

  test('a check answering after unmount releases its find; unmount releases the held update and stops the timer', async () => {
    const fake = inShell('3.0.0');
    fake.holdChecks();
    const { unmount } = renderHook(() => useDesktopUpdate());
    await settle();
    unmount();
    fake.releaseChecks();
    await settle();
    expect(fake.closed()).toEqual([101]);

    const second = await mountWithUpdate('3.0.0');
    second.hook.unmount();
    await settle();
    expect(second.fake.closed()).toEqual([101]);
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS * 2);
    await settle();
    expect(second.fake.commands('plugin:updater|check')).toBe(1);
  });
});

describe('installing', () => {
  test('1000 bytes in chunks of 333, 333, 333 and 1 give 33, 66, 99 and 100 once each, then relaunch', async () => {
    const { fake, hook, seen } = await mountWithUpdate('2.0.0');
    let done: Promise<void> | undefined;
    act(() => {
      done = hook.result.current.install();
    });
    await settle();
    expect(hook.result.current.state).toEqual({ status: 'installing', version: '2.0.0' });
    const download = fake.download()!;
    // One event per render, so a percent sent twice would show up twice.
    act(() => download.send({ event: 'Started', data: { contentLength: 1000 } }));
    for (const chunk of [333, 333, 333, 1]) act(() => download.send({ event: 'Progress', data: { chunkLength: chunk } }));
    act(() => download.send({ event: 'Progress', data: { chunkLength: 0 } }));
    act(() => download.send({ event: 'Finished' }));
    expect(percentsOf(seen)).toEqual([33, 66, 99, 100]);
    expect(hook.result.current.state).toEqual({ status: 'installing', version: '2.0.0', percent: 100 });
    download.finish();
    await act(() => done!);
    expect(fake.commands('plugin:process|restart')).toBe(1);
    expect(fake.calls.map((c) => c.command).slice(-2)).toEqual(['plugin:updater|download_and_install', 'plugin:process|restart']);
  });

  test('a start without a length gives no percent at all', async () => {
    const { fake, hook, seen } = await mountWithUpdate();
    act(() => void hook.result.current.install());
    await settle();
    act(() => {
      fake.download()!.send({ event: 'Started', data: {} });
      fake.download()!.send({ event: 'Progress', data: { chunkLength: 500 } });
    });
    expect(percentsOf(seen)).toEqual([]);
    expect(hook.result.current.state).toEqual({ status: 'installing', version: '2.0.0' });
  });

  test('a second press while installing starts nothing', async () => {
    const { fake, hook } = await mountWithUpdate();
    act(() => {
      void hook.result.current.install();
      void hook.result.current.install();
    });
    await settle();
    await act(() => hook.result.current.install());
    expect(fake.commands('plugin:updater|download_and_install')).toBe(1);
  });

  test('a failed install goes back to available and rejects; the user can try again', async () => {
    const { fake, hook } = await mountWithUpdate('2.0.0');
    let outcome: Promise<void> | undefined;
    act(() => {
      outcome = hook.result.current.install();
    });
    await settle();
    fake.download()!.fail('signature mismatch');
    await act(async () => {
      await expect(outcome).rejects.toThrow('signature mismatch');
    });
    expect(hook.result.current.state).toEqual({ status: 'available', version: '2.0.0' });
    expect(fake.commands('plugin:process|restart')).toBe(0);
    act(() => void hook.result.current.install());
    await settle();
    expect(fake.commands('plugin:updater|download_and_install')).toBe(2);
  });

  test('no check runs during an install, and one that began before it changes nothing when it ends', async () => {
    const { fake, hook } = await mountWithUpdate('2.0.0');
    fake.holdChecks();
    fake.nextVersion = '9.0.0';
    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    await settle();
    expect(fake.commands('plugin:updater|check')).toBe(2);
    act(() => void hook.result.current.install());
    await settle();
    fake.releaseChecks();
    await settle();
    expect(hook.result.current.state).toEqual({ status: 'installing', version: '2.0.0' });
    expect(fake.closed()).toEqual([102]);

    jest.advanceTimersByTime(DESKTOP_UPDATE_CHECK_INTERVAL_MS);
    await settle();
    expect(fake.commands('plugin:updater|check')).toBe(2);
  });
});
