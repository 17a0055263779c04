import React, { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { PanResponder, View, useWindowDimensions } from 'react-native';

import { t } from '@/lib/i18n';
import { LeftSidePanelWidthStore } from '@/lib/storage';
import { useScreenSm, useTheme, px } from '@/lib/theme';

export const LEFT_SIDE_PANEL_DEFAULT_WIDTH = 260;
export const LEFT_SIDE_PANEL_MIN_WIDTH = 240;
export const LEFT_SIDE_PANEL_MAX_WIDTH = 480;
const KEY_STEP = 16;

export function leftPanelMaxWidth(windowWidth: number): number {
  return Math.max(LEFT_SIDE_PANEL_MIN_WIDTH, Math.min(LEFT_SIDE_PANEL_MAX_WIDTH, windowWidth * 0.4));
}

export function clampLeftPanelWidth(width: number, windowWidth: number): number {
  return Math.min(leftPanelMaxWidth(windowWidth), Math.max(LEFT_SIDE_PANEL_MIN_WIDTH, width));
}

interface LeftSidePanelValue {
  isSidebarClosed: boolean;
  showSidebar: boolean;
  toggleSidebar(): void;
  toggleSidebarAndDisableAutoToggle(): void;
  openSidebar(): void;
  closeSidebarForRightPanel(): void;
  tryOpenSidebarAfterRightPanelClosed(): void;
}

const LeftSidePanelContext = createContext<LeftSidePanelValue | null>(null);

export function LeftSidePanelProvider({ children }: { children?: ReactNode }) {
  const small = useScreenSm();
  const [closed, setClosed] = useState(false);
  const manual = useRef(false);
  const closedAutomatically = useRef(false);

  const toggleSidebar = useCallback(() => setClosed((c) => !c), []);
  const toggleSidebarAndDisableAutoToggle = useCallback(() => {
    manual.current = true;
    closedAutomatically.current = false;
    setClosed((c) => !c);
  }, []);
  const openSidebar = useCallback(() => {
    closedAutomatically.current = false;
    setClosed(false);
  }, []);
  const closeSidebarForRightPanel = useCallback(() => {
    if (manual.current) return;
    setClosed((c) => {
      if (!c) closedAutomatically.current = true;
      return true;
    });
  }, []);
  const tryOpenSidebarAfterRightPanelClosed = useCallback(() => {
    if (!closedAutomatically.current) return;
    closedAutomatically.current = false;
    setClosed(false);
  }, []);

  const value = useMemo(
    () => ({ isSidebarClosed: closed, showSidebar: !small && !closed, toggleSidebar, toggleSidebarAndDisableAutoToggle, openSidebar, closeSidebarForRightPanel, tryOpenSidebarAfterRightPanelClosed }),
    [closeSidebarForRightPanel, closed, openSidebar, small, toggleSidebar, toggleSidebarAndDisableAutoToggle, tryOpenSidebarAfterRightPanelClosed],
  );
  return <LeftSidePanelContext.Provider value={value}>{children}</LeftSidePanelContext.Provider>;
}

const NO_PANEL: LeftSidePanelValue = {
  isSidebarClosed: false,
  showSidebar: false,
  toggleSidebar: () => undefined,
  toggleSidebarAndDisableAutoToggle: () => undefined,
  openSidebar: () => undefined,
  closeSidebarForRightPanel: () => undefined,
  tryOpenSidebarAfterRightPanelClosed: () => undefined,
};

export function useLeftSidePanelContext(): LeftSidePanelValue {
  return useContext(LeftSidePanelContext) ?? NO_PANEL;
}

function storedWidth(): number | undefined {
  try {
    return LeftSidePanelWidthStore.getItem();
  } catch {
    return undefined;
  }
}

/** The panel beside the rail: resizable on wide screens (drag or arrow keys on its edge), full width on small ones. */
export function LeftSidePanel({ children }: { children?: ReactNode }) {
  const theme = useTheme();
  const small = useScreenSm();
  const { width: windowWidth } = useWindowDimensions();
  const [width, setWidth] = useState(() => storedWidth() ?? LEFT_SIDE_PANEL_DEFAULT_WIDTH);
  const drag = useRef(width);
  const current = clampLeftPanelWidth(width, windowWidth);

  const commit = useCallback(
    (next: number) => {
      const clamped = clampLeftPanelWidth(next, windowWidth);
      setWidth(clamped);
      try {
        LeftSidePanelWidthStore.setItem(clamped);
      } catch {
        // no user scope: the width lasts for this page
      }
    },
    [windowWidth],
  );

  const responder = useMemo(
    () =>
      // The gesture callbacks read the drag's start width only while a drag runs, never during render.
      // eslint-disable-next-line react-hooks/refs
      PanResponder.create({
        onStartShouldSetPanResponder: () => true,
        onPanResponderGrant: () => {
          drag.current = current;
        },
        onPanResponderMove: (_e, g) => setWidth(clampLeftPanelWidth(drag.current + g.dx, windowWidth)),
        onPanResponderRelease: (_e, g) => commit(drag.current + g.dx),
      }),
    [commit, current, windowWidth],
  );

  if (small) return <View style={{ flex: 1, backgroundColor: theme.panel.main }}>{children}</View>;
  return (
    <View style={{ width: current, backgroundColor: theme.panel.sidebar, borderRightWidth: px(theme.borderWidth.thin), borderRightColor: theme.border.subtle }}>
      {children}
      <View
        {...responder.panHandlers}
        accessibilityRole="adjustable"
        accessibilityLabel={t('components.leftPanel.resize', 'Resize panel')}
        focusable
        // Arrow keys resize from the keyboard.
        {...({
          onKeyDown: (e: { key: string; preventDefault(): void }) => {
            if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
              e.preventDefault();
              commit(current + (e.key === 'ArrowRight' ? KEY_STEP : -KEY_STEP));
            }
          },
        } as object)}
        style={{ position: 'absolute', top: 0, bottom: 0, right: -px(theme.layout.resizeHandle) / 2, width: px(theme.layout.resizeHandle), cursor: 'col-resize' } as never}
      />
    </View>
  );
}
