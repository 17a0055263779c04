import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ServerFeatureFlagContext, type FeatureFlagsRecord, type ServerFeatureFlagContextValue } from '@/lib/flags';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { AccountSettingsScreen } from './AccountSettingsScreen';

jest.mock('@/components/frame/PageTitle', () => ({ PageTitle: () => null }));

const OFFERED = { live_chat: { choice: null, description: 'Live voice rooms' } };

function show(data: FeatureFlagsRecord | undefined) {
  const ctx: ServerFeatureFlagContextValue = {
    data,
    isLoaded: true,
    error: null,
    isSaving: false,
    isPaused: false,
    refreshChoices: jest.fn(async () => undefined),
    saveChoice: jest.fn(async () => data!),
  };
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <ServerFeatureFlagContext.Provider value={ctx}>
            <AccountSettingsScreen />
          </ServerFeatureFlagContext.Provider>
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
  return ctx;
}

const entry = () => screen.queryByRole('button', { name: 'Manage preview features' });

beforeAll(installMatchMedia);

describe('the account settings\' preview features', () => {
  it.each([
    ['no flags yet', undefined, false],
    ['a user who is not internal', { isInternal: false, flags: {}, optIn: OFFERED }, false],
    ['an internal user offered nothing', { isInternal: true, flags: {}, optIn: {} }, false],
    ['an internal user offered a preview feature', { isInternal: true, flags: {}, optIn: OFFERED }, true],
  ])('are listed for %s: %s', (_name, data, listed) => {
    show(data as FeatureFlagsRecord | undefined);
    expect(entry() !== null).toBe(listed);
  });

  it('open the dialog, which refreshes the choices', async () => {
    const ctx = show({ isInternal: true, flags: {}, optIn: OFFERED });
    expect(screen.queryByRole('checkbox', { name: 'Enable Live' })).toBeNull();
    await act(async () => void fireEvent.click(entry()!));
    expect(ctx.refreshChoices).toHaveBeenCalledTimes(1);
    expect(await screen.findByRole('checkbox', { name: 'Enable Live' })).toBeTruthy();
  });
});
