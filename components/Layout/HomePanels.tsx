import { useRouter } from 'expo-router';
import React from 'react';
import { View } from 'react-native';

import { RoomList } from '@/components/Chat/RoomList';
import { SButton, Text, EmptyState, getColorFromName, getInitials, RowSkeleton } from '@/components/kit';
import { NEW_CONVERSATION_AVAILABLE } from '@/components/navigation/tabs';
import { t } from '@/lib/i18n';
import { COMPOSE_TAB_ROUTE } from '@/lib/routes';
import { useTheme, px, space } from '@/lib/theme';

import { useActiveWorkspace } from './ActiveWorkspace';
import { BorderedHeader } from './Header';

/** The home tab's side panel: the active workspace and its conversations. */
export function HomeSidePanel() {
  const theme = useTheme();
  const { workspace, isLoading } = useActiveWorkspace();
  const name = workspace?.name ?? '';
  return (
    <View style={{ flex: 1 }}>
      <BorderedHeader>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flex: 1 }}>
          <View style={{ width: px(theme.iconSize.large), height: px(theme.iconSize.large), borderRadius: px(theme.borderRadius.xsmallplus), backgroundColor: getColorFromName(name, theme.colorScheme), alignItems: 'center', justifyContent: 'center' }}>
            <Text size="xsmall" weight="bold" color={theme.white}>
              {name ? getInitials(name).slice(0, 1) : ''}
            </Text>
          </View>
          <Text weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
            {name}
          </Text>
        </View>
      </BorderedHeader>
      {isLoading ? <RowSkeleton preset="roomCompact" rows={6} /> : <RoomList workspaceId={workspace?.id} />}
    </View>
  );
}

/** What the home tab shows before there is anything to read. */
export function HomeEmptyState() {
  const router = useRouter();
  return (
    <EmptyState
      icon="chat"
      title={t('home.empty.title', 'No conversations yet')}
      description={t('home.empty.text', 'Start a thread with your team or an agent, and it will show up here.')}
      actions={
        NEW_CONVERSATION_AVAILABLE ? (
          <SButton intent="primary" size="small" leftIcon="edit" label={t('home.empty.action', 'New message')} onPress={() => router.push(COMPOSE_TAB_ROUTE as never)} />
        ) : undefined
      }
    />
  );
}

/** The home list on small screens, where there is no side panel. */
export function HomeRoomListScreen() {
  const theme = useTheme();
  const { workspace, isLoading } = useActiveWorkspace();
  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <BorderedHeader>
        <Text weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {workspace?.name ?? t('home.pageTitle', 'Home')}
        </Text>
      </BorderedHeader>
      {isLoading ? (
        <RowSkeleton preset="roomCompact" rows={6} />
      ) : workspace?.id ? (
        <RoomList workspaceId={workspace.id} empty={<HomeEmptyState />} />
      ) : (
        <HomeEmptyState />
      )}
    </View>
  );
}
