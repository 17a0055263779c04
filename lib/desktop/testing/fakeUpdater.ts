import type { DownloadEvent } from '../updater';

// A stand-in for the shell's bridge that answers the updater and process commands, for tests of the update flow.

interface Deferred<T> {
  promise: Promise<T>;
  resolve: (value: T) => void;
  reject: (error: unknown) => void;
}

function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

export interface FakeUpdater {
  /** Every command the page sent, in order, with its arguments. */
  calls: { command: string; args: unknown }[];
  /** What the next checks answer: a version, or null for none. */
  nextVersion: string | null;
  /** Makes the next check fail with this message. */
  failNextCheck(message: string): void;
  /** Holds checks open until `releaseChecks`; answers them with `nextVersion` then. */
  holdChecks(): void;
  releaseChecks(): void;
  /** The running download: send it events, then finish or fail it. */
  download(): { send(event: DownloadEvent): void; finish(): void; fail(message: string): void } | undefined;
  /** Resource ids the page closed. */
  closed(): number[];
  commands(name: string): number;
  remove(): void;
}

class FakeChannel<T> {
  static next = 1;
  readonly id = FakeChannel.next++;
  constructor(public onmessage: ((message: T) => void) | null = null) {}
}

export function installFakeUpdater(): FakeUpdater {
  let rid = 100;
  let checkFailure: string | null = null;
  let held: Deferred<void> | null = null;
  let running: { channel: FakeChannel<DownloadEvent>; done: Deferred<void> } | undefined;
  const fake: FakeUpdater = {
    calls: [],
    nextVersion: null,
    failNextCheck(message) {
      checkFailure = message;
    },
    holdChecks() {
      held = deferred<void>();
    },
    releaseChecks() {
      const gate = held;
      held = null;
      gate?.resolve();
    },
    download() {
      const current = running;
      if (!current) return undefined;
      return {
        send: (event) => current.channel.onmessage?.(event),
        finish: () => current.done.resolve(),
        fail: (message) => current.done.reject(message),
      };
    },
    closed() {
      return fake.calls.filter((c) => c.command === 'plugin:resources|close').map((c) => (c.args as { rid: number }).rid);
    },
    commands(name) {
      return fake.calls.filter((c) => c.command === name).length;
    },
    remove() {
      delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
    },
  };
  const invoke = async (command: string, args?: unknown): Promise<unknown> => {
    fake.calls.push({ command, args });
    switch (command) {
      case 'plugin:updater|check': {
        if (held) await held.promise;
        if (checkFailure !== null) {
          const message = checkFailure;
          checkFailure = null;
          throw message;
        }
        return fake.nextVersion === null ? null : { rid: ++rid, version: fake.nextVersion };
      }
      case 'plugin:updater|download_and_install': {
        const done = deferred<void>();
        running = { channel: (args as { onEvent: FakeChannel<DownloadEvent> }).onEvent, done };
        try {
          await done.promise;
        } finally {
          running = undefined;
        }
        return null;
      }
      case 'plugin:resources|close':
      case 'plugin:process|restart':
        return null;
      default:
        throw `unknown command ${command}`;
    }
  };
  (window as { __CORVESSA__?: unknown }).__CORVESSA__ = {
    invoke,
    listen: async () => async () => undefined,
    unlisten: async () => undefined,
    Channel: FakeChannel,
  };
  return fake;
}
