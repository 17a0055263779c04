import { ADD_ACCOUNT_IN_PROGRESS_KEY, JUST_LOGGED_IN_KEY, sessionText } from '@/lib/storage';

// Two per-tab sign-in flags, kept in session storage so a redirect keeps them, mirrored in memory for tabs whose
// session storage is unavailable.

const memory = new Map<string, boolean>();

function read(key: string): boolean {
  try {
    const stored = sessionText.get(key);
    if (stored !== null) return stored === 'true';
  } catch {
    // session storage unavailable: memory only
  }
  return memory.get(key) ?? false;
}

function write(key: string, on: boolean): void {
  memory.set(key, on);
  try {
    if (on) sessionText.set(key, 'true');
    else sessionText.remove(key);
  } catch {
    // kept in memory
  }
}

export const isAddAccountInProgress = () => read(ADD_ACCOUNT_IN_PROGRESS_KEY);
export const setAddAccountInProgress = (on: boolean) => write(ADD_ACCOUNT_IN_PROGRESS_KEY, on);
export const isJustLoggedIn = () => read(JUST_LOGGED_IN_KEY);
export const setJustLoggedIn = (on: boolean) => write(JUST_LOGGED_IN_KEY, on);

export function resetFlagsForTests(): void {
  memory.clear();
}
