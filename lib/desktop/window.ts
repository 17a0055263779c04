import { invoke } from './bridge';

export function showWindow(): Promise<void> {
  return invoke<void>('plugin:window|show');
}

export function setFocus(): Promise<void> {
  return invoke<void>('plugin:window|set_focus');
}

export function isFocused(): Promise<boolean> {
  return invoke<boolean>('plugin:window|is_focused');
}
