import { useLocalSearchParams } from 'expo-router';
import React, { useMemo } from 'react';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { ERoomTab, parseRoomRouteParams } from '@/lib/routes';
import { getSearchRoute, parseSearchRouteParams } from '@/lib/search';
import { useScreenSm } from '@/lib/theme';

/** /q/r/{roomId}: a result's room at its message; on small screens Back returns to the results with their search. */
export function SearchRoomScreen() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  const small = useScreenSm();
  const roomId = String(raw.roomId ?? '');
  const params = useMemo(() => {
    const room = parseRoomRouteParams(raw);
    if (!small || room.returnTo) return room;
    return { ...room, returnTo: getSearchRoute(parseSearchRouteParams(raw)) };
  }, [raw, small]);
  return <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Home} params={params} />;
}
