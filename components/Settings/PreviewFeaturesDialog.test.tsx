import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ServerFeatureFlagContext, type FeatureFlagsRecord, type ServerFeatureFlagContextValue } from '@/lib/flags';
import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';

import { PreviewFeaturesDialog, previewEntries } from './PreviewFeaturesDialog';

const record = (optIn: FeatureFlagsRecord['optIn'], flags: FeatureFlagsRecord['flags'] = {}): FeatureFlagsRecord => ({ isInternal: true, flags, optIn });

describe('previewEntries', () => {
  it('ticks the saved choice, else the effective flag, and notes an overridden choice', () => {
    const entries = previewEntries(
      record(
        {
          live_chat: { choice: null, description: 'Live voice rooms' },
          plugins: { choice: true, description: 'Plugins' },
          usage: { choice: false, description: 'Usage screens' },
          brand_new: { choice: null, description: 'Something new' },
          push_schedule: { choice: null, description: 'hidden' },
          custom_mcp: { choice: true, description: 'hidden' },
        },
        { live_chat: true, plugins: false, usage: false },
      ),
    );
    expect(entries).toEqual([
      { key: 'live_chat', label: 'Enable Live', description: 'Live voice rooms', checked: true, overridden: false, hasChoice: false },
      { key: 'plugins', label: 'Plugins', description: undefined, checked: true, overridden: true, hasChoice: true },
      { key: 'usage', label: 'Enable internal usage', description: 'Usage screens', checked: false, overridden: false, hasChoice: true },
      { key: 'brand_new', label: 'Something new', description: undefined, checked: false, overridden: false, hasChoice: false },
    ]);
  });
});

describe('PreviewFeaturesDialog', () => {
  beforeAll(installMatchMedia);

  function show(value: Partial<ServerFeatureFlagContextValue>) {
    const ctx: ServerFeatureFlagContextValue = {
      data: undefined,
      isLoaded: true,
      error: null,
      isSaving: false,
      isPaused: false,
      refreshChoices: jest.fn(async () => undefined),
      saveChoice: jest.fn(async () => record({})),
      ...value,
    };
    const metrics = { frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } };
    render(
      <SafeAreaProvider initialMetrics={metrics}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <ServerFeatureFlagContext.Provider value={ctx}>
            <PreviewFeaturesDialog isOpen onClose={() => undefined} />
          </ServerFeatureFlagContext.Provider>
        </NativeThemeProvider>
      </ThemeProvider>
      </SafeAreaProvider>,
    );
    return ctx;
  }

  it('refreshes on opening, then saves a changed box', async () => {
    const ctx = show({ data: record({ live_chat: { choice: null, description: 'Live' } }) });
    expect(ctx.refreshChoices).toHaveBeenCalledTimes(1);
    expect(screen.getByText('Your choices apply across all workspaces and devices.')).toBeTruthy();
    await waitFor(() => expect(screen.queryByText('Refreshing preview features…')).toBeNull());
    await act(async () => fireEvent.click(screen.getByRole('checkbox', { name: 'Enable Live' })));
    expect(ctx.saveChoice).toHaveBeenCalledWith('live_chat', true);
  });

  it('a failed refresh offers "Try again", which refreshes again', async () => {
    const refreshChoices = jest.fn().mockRejectedValueOnce(new Error('down')).mockResolvedValue(undefined);
    show({ data: record({}), refreshChoices });
    await screen.findByText('Could not refresh preview features. Please try again.');
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Try again' })));
    expect(refreshChoices).toHaveBeenCalledTimes(2);
    await waitFor(() => expect(screen.queryByText('Could not refresh preview features. Please try again.')).toBeNull());
  });

  it('reset saves null for each saved choice in turn; a failure shows the reset text', async () => {
    const saveChoice = jest.fn().mockResolvedValueOnce(record({})).mockRejectedValueOnce(new Error('no'));
    show({
      data: record({ live_chat: { choice: true, description: 'a' }, usage: { choice: false, description: 'b' }, plugins: { choice: null, description: 'c' } }),
      saveChoice,
    });
    const reset = await screen.findByRole('button', { name: 'Reset preferences' });
    await waitFor(() => expect(reset.getAttribute('aria-disabled')).not.toBe('true'));
    await act(async () => fireEvent.click(reset));
    expect(saveChoice.mock.calls).toEqual([
      ['live_chat', null],
      ['usage', null],
    ]);
    await screen.findByText('Could not reset all preferences. Please try again.');
  });
});
