import { EHomeTab } from '@/lib/routes';

// The room last opened on each scope of the home tab, so that coming back to a scope can show it again. Memory
// only: a reload starts from the list.

const lastOpened = new Map<string, string>();

export function setLastOpenedRoom(homeTab: EHomeTab | string | null | undefined, roomId: string): void {
  lastOpened.set(homeTab || EHomeTab.Home, roomId);
}

export function getLastOpenedRoom(homeTab: EHomeTab | string | null | undefined): string | undefined {
  return lastOpened.get(homeTab || EHomeTab.Home);
}

/** Forgets the room on one scope, or on every scope without one. */
export function clearLastOpenedRoom(roomId: string, homeTab?: EHomeTab | string | null): void {
  for (const [tab, id] of lastOpened) {
    if (id === roomId && (homeTab === undefined || tab === (homeTab || EHomeTab.Home))) lastOpened.delete(tab);
  }
}
