import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useState } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Body, SButton, TextInput, Title, showErrorToast } from '@/components/kit';
import { t } from '@/lib/i18n';
import { finishLandingLiveRoom, getLiveRoomMeta, takeLandingLiveRoom, useLiveSession } from '@/lib/live';
import { invalidateLiveRooms } from '@/lib/rooms';
import { ERoomTab, getRoomRoute } from '@/lib/routes';
import { ActiveWorkspaceIdStore, useStoreValue } from '@/lib/storage';
import { space, useTheme } from '@/lib/theme';

/** /live: start a new live call or join one by its id. */
export function LiveCallsScreen() {
  const theme = useTheme();
  const router = useRouter();
  const queryClient = useQueryClient();
  const workspaceId = useStoreValue(ActiveWorkspaceIdStore);
  const { startSession } = useLiveSession();
  const [joinId, setJoinId] = useState('');
  const [joinError, setJoinError] = useState<string | null>(null);
  const [busy, setBusy] = useState<'new' | 'join' | null>(null);
  const title = t('live.calls.title', 'Live Calls');

  const open = (roomId: string, mode: 'video' | 'audio') => {
    router.push(getRoomRoute(roomId, ERoomTab.Live) as never);
    startSession(roomId, mode, undefined, true);
  };

  const startNew = async () => {
    setBusy('new');
    try {
      const { roomId } = await takeLandingLiveRoom();
      open(roomId, 'video');
      // Naming the call and preparing the next room may fail without stopping the call.
      void finishLandingLiveRoom(roomId)
        .catch((error) => console.warn('Could not prepare the next live room', error))
        .finally(() => workspaceId && invalidateLiveRooms(queryClient, workspaceId));
    } catch {
      showErrorToast(t('live.calls.newFailed', 'Could not start a live call'));
    } finally {
      setBusy(null);
    }
  };

  const join = async () => {
    const id = joinId.trim();
    if (!id) return;
    setBusy('join');
    setJoinError(null);
    try {
      await getLiveRoomMeta(id);
      open(id, 'audio');
    } catch {
      setJoinError(t('live.calls.joinFailed', 'Failed to join live call'));
    } finally {
      setBusy(null);
    }
  };

  return (
    <ScrollView style={{ flex: 1, backgroundColor: theme.panel.main }} contentContainerStyle={{ padding: space(8), gap: space(6) }}>
      <PageTitle name={title} />
      <Title accessibilityRole="header">{title}</Title>
      <View style={{ gap: space(2), maxWidth: 560 }}>
        <Body intent="secondary">{t('live.calls.newHint', 'Talk with Corvessa by voice, with your camera or your screen.')}</Body>
        <SButton intent="primary" leftIcon="plus" label={t('live.calls.new', 'New')} loading={busy === 'new'} onPress={() => void startNew()} />
      </View>
      <View style={{ gap: space(2), maxWidth: 560 }}>
        <TextInput
          label={t('live.calls.joinLabel', 'Live call ID')}
          placeholder={t('live.calls.joinPlaceholder', 'Paste a live call ID')}
          value={joinId}
          onChangeText={(text) => {
            setJoinId(text);
            setJoinError(null);
          }}
          onSubmitEditing={() => void join()}
          error={joinError ?? undefined}
          autoCapitalize="none"
          autoCorrect={false}
        />
        <SButton variant="outline" label={t('live.calls.join', 'Join')} disabled={!joinId.trim()} loading={busy === 'join'} onPress={() => void join()} />
      </View>
    </ScrollView>
  );
}
