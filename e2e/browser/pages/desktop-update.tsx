import React from 'react';
import { AppRegistry, View } from 'react-native';

import { ToastHost, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { DesktopUpdateNavItem } from '@/components/navigation/DesktopUpdateNavItem';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { px, space, ThemeProvider, useTheme } from '@/lib/theme';

// The sidebar's bottom group with the update item, inside a page whose shell bridge the browser test plays
// (window.__CORVESSA__ is defined before this script runs).
declare global {
  interface Window {
    __DARK__?: boolean;
  }
}

function Rail() {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', height: '100vh' as never, backgroundColor: theme.background }}>
      <View
        role="navigation"
        style={{
          width: px(theme.layout.navRailWidth),
          backgroundColor: theme.panel.dock,
          borderRightWidth: px(theme.borderWidth.thin),
          borderRightColor: theme.border.subtle,
          alignItems: 'center',
          justifyContent: 'flex-end',
          paddingBottom: space(3),
        }}
      >
        <View style={{ alignItems: 'center', gap: space(4) }}>
          <Icon name="help" size="medium" intent="secondary" />
          <DesktopUpdateNavItem />
          <UserAvatar size="xsmallplus" name="Ada Lovelace" />
        </View>
      </View>
      <View style={{ flex: 1, backgroundColor: theme.panel.main }} />
    </View>
  );
}

function Page() {
  return (
    <ThemeProvider scheme={window.__DARK__ ? 'dark' : 'light'}>
      <PortalProvider>
        <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
          <Rail />
          <ToastHost />
        </OverlayHostProvider>
      </PortalProvider>
    </ThemeProvider>
  );
}

AppRegistry.registerComponent('desktopUpdate', () => Page);
AppRegistry.runApplication('desktopUpdate', { rootTag: document.getElementById('root') });
