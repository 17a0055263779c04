import { invoke } from './bridge';

export function relaunch(): Promise<void> {
  return invoke<void>('plugin:process|restart');
}
