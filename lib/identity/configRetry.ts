import { useSnapshot } from 'valtio';

import { identitySignIn, isUsableIdentityConfiguration, type IdentityConfiguration } from './config';

// While the configuration in force cannot sign anybody in (the service was out of reach and nothing usable was
// stored), the service is asked again: at once when the connection comes back, and on a back-off poll meanwhile.

export const CONFIG_RETRY_FIRST_MS = 2000;
export const CONFIG_RETRY_MAX_MS = 30000;

export interface ConfigRetryDeps {
  read(): Promise<IdentityConfiguration>;
  /** A usable configuration was read; the retry has stopped. */
  onFound(config: IdentityConfiguration): void;
  /** Calls back whenever the connection may have come back. */
  subscribeOnline(callback: () => void): () => void;
  setTimer?: (run: () => void, ms: number) => unknown;
  clearTimer?: (id: unknown) => void;
}

export function nextRetryDelay(previous: number | undefined): number {
  return previous === undefined ? CONFIG_RETRY_FIRST_MS : Math.min(previous * 2, CONFIG_RETRY_MAX_MS);
}

export function startIdentityConfigurationRetry(deps: ConfigRetryDeps): () => void {
  const setTimer = deps.setTimer ?? ((run, ms) => setTimeout(run, ms));
  const clearTimer = deps.clearTimer ?? ((id) => clearTimeout(id as ReturnType<typeof setTimeout>));
  let stopped = false;
  let reading = false;
  let timer: unknown;
  let delay: number | undefined;

  const schedule = () => {
    if (stopped) return;
    delay = nextRetryDelay(delay);
    timer = setTimer(() => void attempt(), delay);
  };

  const attempt = async () => {
    if (stopped || reading) return;
    if (timer !== undefined) clearTimer(timer);
    timer = undefined;
    reading = true;
    let config: IdentityConfiguration | undefined;
    try {
      config = await deps.read();
    } catch {
      config = undefined;
    } finally {
      reading = false;
    }
    if (stopped) return;
    if (config && isUsableIdentityConfiguration(config)) {
      stop();
      deps.onFound(config);
      return;
    }
    schedule();
  };

  const unsubscribe = deps.subscribeOnline(() => {
    // The connection is back: ask now, and start the back-off over.
    delay = undefined;
    void attempt();
  });

  function stop() {
    stopped = true;
    if (timer !== undefined) clearTimer(timer);
    timer = undefined;
    unsubscribe();
  }

  schedule();
  return stop;
}

/** Whether the configuration in force can sign anybody in (true until one is set); re-renders on changes. */
export function useIdentitySignInConfigured(): boolean {
  return !useSnapshot(identitySignIn, { sync: true }).unusable;
}
