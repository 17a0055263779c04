import { invoke } from './bridge';
import { listen, type UnlistenFn } from './event';

export const DEEP_LINK_EVENT = 'deep-link://new-url';

export async function getCurrent(): Promise<string[] | null> {
  const current = await invoke<unknown>('plugin:deep-link|get_current');
  return Array.isArray(current) ? current.filter((u): u is string => typeof u === 'string') : null;
}

export function onOpenUrl(handler: (urls: string[]) => void): Promise<UnlistenFn> {
  return listen<unknown>(DEEP_LINK_EVENT, ({ payload }) => {
    if (Array.isArray(payload)) handler(payload.filter((u): u is string => typeof u === 'string'));
  });
}
