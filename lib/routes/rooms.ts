import { HOME_ROUTE } from './constants';

// Where a room opens, built as route objects so ids travel as route parameters, never as path text.

export function homeRoomRoute(channelId: string, tab = 'home') {
  return { pathname: `${HOME_ROUTE}/[roomId]` as const, params: { roomId: channelId, tab } };
}

export function homeTabRoute(tab: string) {
  return { pathname: HOME_ROUTE, params: { tab } };
}
