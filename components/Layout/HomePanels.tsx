import React from 'react';
import { View } from 'react-native';

import { useGlobalSearchParams } from 'expo-router';

import { ComposeView } from '@/components/Chat/compose';
import { useOpenNewDM } from '@/components/Chat/dm';
import { HomeList, homeScopeOf } from '@/components/Chat/home';
import { EmptyState, getColorFromName, getInitials, RowSkeleton, SButton, Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useScreenSm, useTheme, px, space } from '@/lib/theme';

import { useActiveWorkspace } from './ActiveWorkspace';
import { BorderedHeader } from './Header';

/** The home tab's side panel: the active workspace and its home list. */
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
      {isLoading ? <RowSkeleton preset="roomCompact" rows={6} /> : <HomeList />}
    </View>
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
          {workspace?.name ?? ''}
        </Text>
      </BorderedHeader>
      {isLoading ? <RowSkeleton preset="roomCompact" rows={6} /> : <HomeList small />}
    </View>
  );
}

/** /h beside the list on larger screens: by scope, a start for direct messages, a hint for channels, else compose. */
export function HomeMain() {
  const theme = useTheme();
  const params = useGlobalSearchParams<{ tab?: string }>();
  const openNewDM = useOpenNewDM();
  const scope = homeScopeOf(params.tab);
  if (scope === 'dms') {
    return (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <EmptyState
          icon="message-dots-circle"
          title={t('home.main.dmsTitle', 'Start a new conversation')}
          actions={<SButton testID="home-new-message" intent="primary" size="small" leftIcon="edit-2" label={t('home.main.newMessage', 'New message')} onPress={() => void openNewDM('dms')} />}
        />
      </View>
    );
  }
  if (scope === 'channels') {
    return (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <EmptyState icon="hash" title={t('home.main.channelsTitle', 'Select a channel')} />
      </View>
    );
  }
  return <ComposeView />;
}

/** The /h screen: the home list on small screens, else what the scope shows beside the side panel's list. */
export function HomeIndexScreen() {
  const small = useScreenSm();
  return small ? <HomeRoomListScreen /> : <HomeMain />;
}
