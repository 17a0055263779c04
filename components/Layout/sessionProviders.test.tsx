import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { DMRecipientsProvider, RightSidePanelProvider, useDMRecipients, useRightSidePanel } from './sessionProviders';
import { UserProfileProvider, useUserProfile } from './UserProfileProvider';

beforeAll(installMatchMedia);

function capture<T>(hook: () => T, wrapper: React.ComponentType<{ children?: React.ReactNode }>) {
  const box: { current: T } = {} as { current: T };
  function Probe() {
    box.current = hook();
    return null;
  }
  const Wrapper = wrapper;
  render(
    <Wrapper>
      <Probe />
    </Wrapper>,
  );
  return box;
}

describe('right side panel width', () => {
  it('keeps the user width between 25 and 75 %, and an override wins while set', () => {
    const panel = capture(useRightSidePanel, RightSidePanelProvider);
    expect(panel.current.sidebarWidth).toBe(50);
    act(() => panel.current.setSidebarWidth(90));
    expect(panel.current.sidebarWidth).toBe(75);
    act(() => panel.current.setSidebarWidth(10));
    expect(panel.current.sidebarWidth).toBe(25);
    act(() => panel.current.setWidthOverride(60));
    act(() => panel.current.setSidebarWidth(40));
    expect(panel.current.sidebarWidth).toBe(40);
    act(() => panel.current.setWidthOverride(null));
    // The user's own width came through the override untouched.
    expect(panel.current.sidebarWidth).toBe(25);
  });
});

describe('direct-message recipients', () => {
  it('remembers landing recipients by key and gives an empty list for an unknown one', () => {
    const dm = capture(useDMRecipients, DMRecipientsProvider);
    expect(dm.current.getLandingDMRecipients('nope')).toEqual([]);
    act(() => dm.current.rememberLandingDMRecipients('k', [{ id: 'u1' }]));
    expect(dm.current.getLandingDMRecipients('k')).toEqual([{ id: 'u1' }]);
    act(() => dm.current.clearLandingDMRecipients('k'));
    expect(dm.current.getLandingDMRecipients('k')).toEqual([]);
  });
});

describe('user profile modal', () => {
  it('opens for a chosen user and closing clears the choice', () => {
    const Wrapper = ({ children }: { children?: React.ReactNode }) => (
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
            <QueryClientProvider client={new QueryClient()}>
              <PortalProvider>
                <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
                  <UserProfileProvider>{children}</UserProfileProvider>
                </OverlayHostProvider>
              </PortalProvider>
            </QueryClientProvider>
          </SafeAreaProvider>
        </NativeThemeProvider>
      </ThemeProvider>
    );
    const profile = capture(useUserProfile, Wrapper);
    act(() => profile.current.openUserProfile({ userId: 'u1', name: 'Grace Hopper' }));
    expect(screen.getByRole('dialog').textContent).toContain('Grace Hopper');
    fireEvent.click(screen.getByLabelText('Close'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
