// The page side of the shell's IPC, as the shell injects it. Its presence on window is what tells the client that
// it runs inside the desktop shell.

export interface ShellEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export interface ShellChannel<T = unknown> {
  readonly id: number;
  onmessage: ((message: T) => void) | null;
}

export interface ShellBridge {
  invoke<T = unknown>(command: string, args?: unknown, options?: { headers?: Record<string, string> }): Promise<T>;
  listen<T = unknown>(event: string, handler: (event: ShellEvent<T>) => void): Promise<() => Promise<void>>;
  unlisten(event: string, id: number): Promise<void>;
  Channel: new <T = unknown>(onmessage?: (message: T) => void) => ShellChannel<T>;
}

declare global {
  interface Window {
    __CORVESSA__?: ShellBridge;
  }
}

export function hasShellBridge(): boolean {
  return typeof window !== 'undefined' && window.__CORVESSA__ !== undefined;
}

export function shellBridge(): ShellBridge {
  const bridge = typeof window === 'undefined' ? undefined : window.__CORVESSA__;
  if (!bridge) throw new Error('The desktop shell is not available.');
  return bridge;
}

// The bridge rejects with the shell's message string; callers get an Error either way.
export async function invoke<T>(command: string, args?: unknown): Promise<T> {
  try {
    return await shellBridge().invoke<T>(command, args);
  } catch (e) {
    throw e instanceof Error ? e : new Error(String(e));
  }
}
