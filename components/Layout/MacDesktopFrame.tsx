import React, { useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { isMacDesktop, MACOS_TITLEBAR_HEIGHT } from '@/lib/platform';
import { px, useTheme } from '@/lib/theme';

/** The attribute the window shell looks for on elements that drag the window. */
export const DRAG_REGION_DATASET = { dragRegion: '' } as const;

/**
 * On macOS inside the desktop shell the page runs under a transparent title bar: keep a strip at the top, in the
 * dock colour, that drags the window, and separate the content below it with a thin border. Elsewhere it adds
 * nothing.
 */
export function MacDesktopFrame({ children }: { children?: ReactNode }) {
  const theme = useTheme();
  const [mac] = useState(isMacDesktop);
  if (!mac) return <>{children}</>;
  return (
    <View style={{ flex: 1, backgroundColor: theme.panel.dock, paddingTop: MACOS_TITLEBAR_HEIGHT }}>
      <View
        testID="macos-drag-region"
        {...({ dataSet: DRAG_REGION_DATASET } as object)}
        style={{ position: 'absolute', top: 0, left: 0, right: 0, height: MACOS_TITLEBAR_HEIGHT, zIndex: 50 }}
      />
      <View style={{ flex: 1, borderTopWidth: px(theme.borderWidth.thin), borderTopColor: theme.border.subtle }}>{children}</View>
    </View>
  );
}
