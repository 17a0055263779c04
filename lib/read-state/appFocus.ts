import { focusManager } from '@tanstack/react-query';
import { useSyncExternalStore } from 'react';

// The app counts as focused when the query cache's focus state says so and, in a browser, the window has focus:
// a visible page behind another window is not being read.

function windowFocused(): boolean {
  if (typeof document === 'undefined' || typeof document.hasFocus !== 'function') return true;
  return document.hasFocus();
}

export function isAppFocused(): boolean {
  return focusManager.isFocused() && windowFocused();
}

function subscribe(onChange: () => void): () => void {
  const offManager = focusManager.subscribe(onChange);
  if (typeof window === 'undefined' || typeof window.addEventListener !== 'function') return offManager;
  window.addEventListener('focus', onChange);
  window.addEventListener('blur', onChange);
  return () => {
    offManager();
    window.removeEventListener('focus', onChange);
    window.removeEventListener('blur', onChange);
  };
}

export function useAppFocused(): boolean {
  return useSyncExternalStore(subscribe, isAppFocused, () => true);
}
