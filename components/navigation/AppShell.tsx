import { useSegments } from 'expo-router';
import React, { type ReactNode } from 'react';
import { View } from 'react-native';

import { HomeSidePanel } from '@/components/Layout/HomePanels';
import { SearchSidePanel } from '@/components/Search/SearchScreen';
import { useScreenSm, useTheme } from '@/lib/theme';

import { BottomNavbarVisibilityProvider, HideOnScrollProvider } from './hideOnScroll';
import { LeftSidePanel, useLeftSidePanelContext } from './LeftSidePanel';
import { BottomNavigationBar, NavigationSidebar } from './NavigationBar';
import { RouteFadeView } from './RouteFade';
import { TabSwitchCurtain, TabSwitchProvider } from './tabSwitch';
import { activeNavbarTab, SM_HEADER_HEIGHT } from './tabs';

function Shell({ children }: { children?: ReactNode }) {
  const theme = useTheme();
  const small = useScreenSm();
  const segments = useSegments() as string[];
  const { showSidebar } = useLeftSidePanelContext();
  const active = activeNavbarTab(segments, small);
  // Deep screens of a tab (a room inside the home tab ...) take the whole height; activities keep the bar.
  const deep = segments.length > 3 && segments[2] !== 'n';

  if (small) {
    return (
      <HideOnScrollProvider chromeHeight={SM_HEADER_HEIGHT}>
        <TabSwitchProvider activeTab={active}>
          <View style={{ flex: 1, backgroundColor: theme.panel.body }}>
            <View style={{ flex: 1 }}>
              <RouteFadeView>{children}</RouteFadeView>
              <TabSwitchCurtain />
            </View>
            {deep ? null : <BottomNavigationBar activeTab={active} />}
          </View>
        </TabSwitchProvider>
      </HideOnScrollProvider>
    );
  }
  return (
    <View style={{ flex: 1, flexDirection: 'row', backgroundColor: theme.panel.body }}>
      <NavigationSidebar activeTab={active} />
      {showSidebar && active === 'h' ? (
        <LeftSidePanel>
          <HomeSidePanel />
        </LeftSidePanel>
      ) : null}
      {showSidebar && active === 'q' ? (
        <LeftSidePanel>
          <SearchSidePanel />
        </LeftSidePanel>
      ) : null}
      <View style={{ flex: 1 }}>
        <RouteFadeView>{children}</RouteFadeView>
      </View>
    </View>
  );
}

export function AppShell({ children }: { children?: ReactNode }) {
  return (
    <BottomNavbarVisibilityProvider>
      <Shell>{children}</Shell>
    </BottomNavbarVisibilityProvider>
  );
}
