import React from 'react';
import { View } from 'react-native';

import { Body, FormSkeleton, SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { normalizeRoomRole, useGetRoomMeta, useGetRoomMember } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';
import { space } from '@/lib/theme';

import { RoomSettingsForm, RoomSettingsHeader } from './RoomSettingsForm';

// The settings panel's loader: the room's meta and the user's membership first, then the form.

export interface RoomSettingsLoaderProps {
  roomId: string;
  onClose: () => void;
  inSheet: boolean;
  onSavingChange?: (saving: boolean) => void;
}

function currentUserId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export function RoomSettingsLoader({ roomId, onClose, inSheet, onSavingChange }: RoomSettingsLoaderProps) {
  const meta = useGetRoomMeta(roomId);
  const member = useGetRoomMember(roomId, currentUserId());

  if (meta.isError || member.isError) {
    const retry = () => {
      if (meta.isError) void meta.refetch();
      if (member.isError) void member.refetch();
    };
    return (
      <View testID="room-settings-load-failed" style={{ flex: 1 }}>
        <RoomSettingsHeader onClose={onClose} />
        <View style={{ padding: space(4), gap: space(3), alignItems: 'flex-start' }}>
          <Body>{t('rooms:settings.loadFailed', 'Could not load these settings. Try again.')}</Body>
          <SButton testID="room-settings-retry" size="small" variant="outline" label={t('rooms:settings.retry', 'Retry')} onPress={retry} />
        </View>
      </View>
    );
  }
  if (!meta.data || member.isPending) {
    return (
      <View testID="room-settings-loading" style={{ flex: 1 }}>
        <RoomSettingsHeader onClose={onClose} />
        <View style={{ padding: space(4) }}>
          <FormSkeleton fields={4} label={t('rooms:settings.loading', 'Loading settings')} />
        </View>
      </View>
    );
  }
  // Without a membership the user counts as a guest.
  const room = { ...meta.data, id: roomId, ownershipLevel: normalizeRoomRole(member.data?.role) };
  return <RoomSettingsForm room={room} onClose={onClose} inSheet={inSheet} onSavingChange={onSavingChange} />;
}

/** As the room's side panel host shows it. */
export function RoomSettingsPanel({ roomId, inSheet, onClose, onBusyChange }: { roomId: string; inSheet: boolean; onClose: () => void; onBusyChange: (busy: boolean) => void }) {
  return <RoomSettingsLoader roomId={roomId} onClose={onClose} inSheet={inSheet} onSavingChange={onBusyChange} />;
}
