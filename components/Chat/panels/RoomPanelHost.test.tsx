import { act, fireEvent, render, screen } from '@testing-library/react';
import React, { useEffect } from 'react';
import { Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { ERoomPanel } from '@/lib/routes';
import { lightTheme } from '@/lib/theme';
import { installMatchMedia, setMedia } from '@/lib/theme/testing/media';

import { RoomPanelHost } from './RoomPanelHost';
import type { RoomPanelProps } from './types';

// A panel that reports itself busy while its `busy` prop says so.
let mockBusy = false;
function MockBusyPanel({ roomId, inSheet, onBusyChange }: RoomPanelProps) {
  useEffect(() => onBusyChange(mockBusy));
  return <Text testID="fake-panel">{`${roomId}:${inSheet ? 'sheet' : 'beside'}`}</Text>;
}

jest.mock('./registry', () => ({
  DEFAULT_ROOM_PANEL_WIDTH: 400,
  getRoomPanel: (panel: string | null | undefined) => (panel === 'settings' ? { panel: 'settings', component: MockBusyPanel } : undefined),
}));

beforeAll(installMatchMedia);
beforeEach(() => {
  mockBusy = false;
});

function show(panel: string | null, onClose = jest.fn()) {
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <PortalProvider>
            <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
              <RoomPanelHost roomId="room-1" panel={panel} onClose={onClose} />
            </OverlayHostProvider>
          </PortalProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
  return onClose;
}

describe('the room side panel host', () => {
  test.each([
    ['wide: beside the conversation', 1440, 'room-1:beside'],
    ['phone: in a sheet', 390, 'room-1:sheet'],
  ])('%s', (_, width, text) => {
    act(() => setMedia({ width }));
    show(ERoomPanel.Settings);
    expect(screen.getByTestId('fake-panel').textContent).toBe(text);
  });

  test('a panel that is not registered shows nothing', () => {
    act(() => setMedia({ width: 1440 }));
    show(ERoomPanel.Files);
    expect(screen.queryByTestId('room-panel-files')).toBeNull();
  });

  test.each([
    ['idle: Escape closes the sheet', false, 1],
    ['busy: Escape leaves it open', true, 0],
  ])('%s', (_, isBusy, closes) => {
    mockBusy = isBusy;
    act(() => setMedia({ width: 390 }));
    const onClose = show(ERoomPanel.Settings);
    act(() => void fireEvent.keyDown(document, { key: 'Escape' }));
    expect(onClose).toHaveBeenCalledTimes(closes);
  });
});
