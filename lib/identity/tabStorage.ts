import { sessionText } from '@/lib/storage';

// This tab's session storage, where it is available; the sign-in keeps per-tab markers here.

export function tabGet(key: string): string | null {
  try {
    return sessionText.get(key);
  } catch {
    return null;
  }
}

export function tabSet(key: string, value: string | null): void {
  try {
    if (value === null) sessionText.remove(key);
    else sessionText.set(key, value);
  } catch {
    // per-tab state lost
  }
}
