import { useGlobalSearchParams } from 'expo-router';
import React from 'react';
import { View } from 'react-native';

import { EmptyState, Text } from '@/components/kit';
import { BorderedHeader } from '@/components/Layout/Header';
import { LeftSidePanel, useLeftSidePanelContext } from '@/components/navigation/LeftSidePanel';
import { TabStack } from '@/components/navigation/TabStack';
import { t } from '@/lib/i18n';
import { useScreenSm, useTheme } from '@/lib/theme';

import { WorkSessionList } from './WorkSessionList';

// The Sessions tab: on small screens the list is the tab's first page; on large ones it is the side panel beside
// whatever session is open.

function SessionsListPanel() {
  const params = useGlobalSearchParams<{ sessionId?: string }>();
  return (
    <View testID="sessions-panel" style={{ flex: 1 }}>
      <BorderedHeader>
        <Text weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {t('sessions.pageTitle', 'Sessions')}
        </Text>
      </BorderedHeader>
      <WorkSessionList selectedSessionId={typeof params.sessionId === 'string' ? params.sessionId : null} />
    </View>
  );
}

export function WorkSessionsLayout() {
  const small = useScreenSm();
  const { showSidebar } = useLeftSidePanelContext();
  // One tree for every width, so that resizing never remounts the open session.
  return (
    <View style={{ flex: 1, flexDirection: 'row' }}>
      {!small && showSidebar ? (
        <LeftSidePanel>
          <SessionsListPanel />
        </LeftSidePanel>
      ) : null}
      <View style={{ flex: 1 }}>
        <TabStack tab="sessions" />
      </View>
    </View>
  );
}

/** /sessions: the list itself on small screens, a hint beside the side panel on large ones. */
export function WorkSessionsIndex() {
  const theme = useTheme();
  const small = useScreenSm();
  if (small) {
    return (
      <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <SessionsListPanel />
      </View>
    );
  }
  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <EmptyState center icon="work-session" title={t('workSessions.selectSession', 'Select a session to continue.')} />
    </View>
  );
}
