import { Platform } from 'react-native';

export function isMacPlatform(): boolean {
  if (Platform.OS !== 'web' || typeof navigator === 'undefined') return Platform.OS === 'ios' || Platform.OS === 'macos';
  const platform = (navigator as Navigator & { userAgentData?: { platform?: string } }).userAgentData?.platform || navigator.platform || navigator.userAgent;
  return /mac|iphone|ipad/i.test(platform);
}

/** Cmd+K on a Mac, Ctrl+K elsewhere (either is taken, as people carry habits across machines). */
export function isSearchShortcut(event: Pick<KeyboardEvent, 'key' | 'metaKey' | 'ctrlKey' | 'altKey' | 'shiftKey'>): boolean {
  return (event.metaKey || event.ctrlKey) && !event.altKey && !event.shiftKey && event.key.toLowerCase() === 'k';
}

/** Whether the caret of the focused field can still move in that direction (then the arrow is the field's). */
export function caretCanMove(target: EventTarget | null, direction: 'left' | 'right'): boolean {
  const input = target as HTMLInputElement | null;
  if (!input || typeof input.value !== 'string' || typeof input.selectionStart !== 'number') return false;
  const start = input.selectionStart ?? 0;
  const end = input.selectionEnd ?? start;
  if (start !== end) return true;
  return direction === 'right' ? end < input.value.length : start > 0;
}
