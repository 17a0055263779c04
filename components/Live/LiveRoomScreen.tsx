import React from 'react';
import { View } from 'react-native';

import { RoomScreen } from '@/components/Chat/RoomScreen';
import { SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useLiveSession } from '@/lib/live';
import { ERoomTab, type RoomRouteParams } from '@/lib/routes';
import { space, useTheme } from '@/lib/theme';

/** /live/{roomId}: the live room's conversation, with a way back into its call. */
export function LiveRoomScreen({ roomId, params }: { roomId: string; params: RoomRouteParams }) {
  const theme = useTheme();
  const session = useLiveSession();
  const inCall = session.isOpen && session.roomId === roomId;
  return (
    <View style={{ flex: 1 }}>
      {inCall ? null : (
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end', padding: space(2), borderBottomWidth: 1, borderColor: theme.border.subtle, backgroundColor: theme.panel.main }}>
          <SButton size="small" intent="primary" leftIcon="audio-recorder" label={t('live.room.joinCall', 'Join call')} onPress={() => session.startSession(roomId, 'audio', undefined, true)} />
        </View>
      )}
      <RoomScreen key={roomId} roomId={roomId} tab={ERoomTab.Live} params={params} />
    </View>
  );
}
