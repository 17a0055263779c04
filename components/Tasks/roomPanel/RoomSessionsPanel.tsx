import React from 'react';
import { View } from 'react-native';

import { Text } from '@/components/kit';
import { BorderedHeader, HeaderTrailingButton } from '@/components/Layout/Header';
import { t } from '@/lib/i18n';
import { useTheme } from '@/lib/theme';

import { WorkSessionList } from '../WorkSessionList';

// The room's work sessions beside the conversation: the Sessions tab's list for this room alone, each row opening
// its session.

export interface RoomSessionsPanelProps {
  roomId: string;
  inSheet?: boolean;
  onClose: () => void;
  onBusyChange?: (busy: boolean) => void;
}

export function RoomSessionsPanel({ roomId, onClose }: RoomSessionsPanelProps) {
  const theme = useTheme();
  return (
    <View testID="room-sessions-panel" style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {t('workSessions.roomPanel.title', 'Sessions')}
        </Text>
        <HeaderTrailingButton leftIcon="x" hideLabel label={t('workSessions.roomPanel.close', 'Close')} onPress={onClose} testID="room-sessions-close" />
      </BorderedHeader>
      <WorkSessionList channelId={roomId} />
    </View>
  );
}
