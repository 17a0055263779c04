import { shellBridge, type ShellEvent } from './bridge';

export type UnlistenFn = () => void;

// Resolves once the shell has registered the listener; the returned function stops it (errors are only logged,
// since there is nothing a caller could do about a failed unlisten).
export async function listen<T>(event: string, handler: (event: ShellEvent<T>) => void): Promise<UnlistenFn> {
  const stop = await shellBridge().listen<T>(event, handler);
  return () => {
    Promise.resolve(stop()).catch((e: unknown) => console.warn('Could not stop listening to', event, e));
  };
}
