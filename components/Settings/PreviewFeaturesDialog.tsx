import React, { useCallback, useEffect, useState } from 'react';
import { Pressable, View } from 'react-native';

import { Body, Caption, Error as ErrorText, SButton, Text } from '@/components/kit';
import { Modal } from '@/components/overlays';
import {
  featureFlagTitle,
  HIDDEN_PREVIEW_ENTRIES,
  useServerFeatureFlagContext,
  type FeatureFlagsRecord,
} from '@/lib/flags';
import { t } from '@/lib/i18n';
import { px, useTheme } from '@/lib/theme';

type Phase = 'loading' | 'ready' | 'failed';

export interface PreviewEntry {
  key: string;
  label: string;
  description: string | undefined;
  checked: boolean;
  overridden: boolean;
  hasChoice: boolean;
}

// One row per offered preview feature; a saved choice wins over the effective flag for the box.
export function previewEntries(record: FeatureFlagsRecord | undefined): PreviewEntry[] {
  if (!record) return [];
  return Object.entries(record.optIn)
    .filter(([key]) => !HIDDEN_PREVIEW_ENTRIES.has(key))
    .map(([key, entry]) => {
      const effective = record.flags[key] === true;
      const choice = typeof entry?.choice === 'boolean' ? entry.choice : null;
      const english = featureFlagTitle(key);
      const title = english && tr(`featureFlag.${key}`, english);
      const description = typeof entry?.description === 'string' ? entry.description : '';
      return {
        key,
        label: title ?? description,
        description: title && description && description !== title ? description : undefined,
        checked: choice ?? effective,
        overridden: choice !== null && choice !== effective,
        hasChoice: choice !== null,
      };
    });
}

const tr = (key: string, fallback: string) => t(`settings:${key}`, fallback);

export function PreviewFeaturesDialog({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) {
  return (
    <Modal isOpen={isOpen} onClose={onClose} accessibilityLabel={tr('managePreviewFeatures', 'Manage preview features')}>
      {isOpen ? <PreviewFeaturesContent /> : null}
    </Modal>
  );
}

// Mounted on each opening, so every opening starts with a refresh.
function PreviewFeaturesContent() {
  const theme = useTheme();
  const { data, isPaused, refreshChoices, saveChoice } = useServerFeatureFlagContext();
  const [phase, setPhase] = useState<Phase>('loading');
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);

  const load = useCallback(
    () =>
      refreshChoices().then(
        () => setPhase('ready'),
        () => setPhase('failed'),
      ),
    [refreshChoices],
  );
  const refresh = () => {
    setPhase('loading');
    void load();
  };

  useEffect(() => {
    void load();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const entries = previewEntries(data);
  const disabled = busy || phase !== 'ready';
  const showFailure = phase === 'failed' || (phase === 'loading' && isPaused);

  const toggle = async (entry: PreviewEntry) => {
    setBusy(true);
    setSaveError(null);
    try {
      await saveChoice(entry.key, !entry.checked);
    } catch {
      setSaveError(tr('previewSaveFailed', 'Could not save your choice. Please try again.'));
    } finally {
      setBusy(false);
    }
  };

  const reset = async () => {
    const saved = entries.filter((entry) => entry.hasChoice);
    setBusy(true);
    setSaveError(null);
    setProgress({ done: 0, total: saved.length });
    try {
      for (const [index, entry] of saved.entries()) {
        await saveChoice(entry.key, null);
        setProgress({ done: index + 1, total: saved.length });
      }
    } catch {
      setSaveError(tr('previewResetFailed', 'Could not reset all preferences. Please try again.'));
    } finally {
      setBusy(false);
      setProgress(null);
    }
  };

  return (
    <>
      <Modal.Header title={tr('managePreviewFeatures', 'Manage preview features')} />
      <Modal.Body>
        <View style={{ gap: px(theme.spacing[2]) }}>
          <Body intent="secondary">{tr('previewChoicesAcrossWorkspaces', 'Your choices apply across all workspaces and devices.')}</Body>
          {phase === 'loading' && !isPaused ? <Caption>{tr('previewRefreshing', 'Refreshing preview features…')}</Caption> : null}
          {showFailure ? (
            <View style={{ gap: px(theme.spacing[1]) }}>
              <ErrorText>{tr('previewRefreshFailed', 'Could not refresh preview features. Please try again.')}</ErrorText>
              <SButton size="small" label={tr('previewRefreshRetry', 'Try again')} onPress={refresh} />
            </View>
          ) : null}
          {entries.map((entry) => (
            <Pressable
              key={entry.key}
              role="checkbox"
              aria-checked={entry.checked}
              aria-label={entry.label}
              disabled={disabled}
              onPress={() => void toggle(entry)}
              style={{ flexDirection: 'row', gap: px(theme.spacing[2]), alignItems: 'flex-start', opacity: disabled ? 0.5 : 1 }}
            >
              <Text>{entry.checked ? '☑' : '☐'}</Text>
              <View style={{ flexShrink: 1 }}>
                <Text>{entry.label}</Text>
                {entry.description ? <Caption>{entry.description}</Caption> : null}
                {entry.overridden ? <Caption>{tr('previewChoiceOverridden', 'Another rule overrides your saved choice.')}</Caption> : null}
              </View>
            </Pressable>
          ))}
          {progress ? <Caption>{`${progress.done}/${progress.total}`}</Caption> : null}
          {saveError ? <ErrorText>{saveError}</ErrorText> : null}
        </View>
      </Modal.Body>
      <Modal.Footer>
        <SButton
          size="medium"
          variant="outline"
          label={tr('previewResetPreferences', 'Reset preferences')}
          disabled={disabled || !entries.some((entry) => entry.hasChoice)}
          onPress={() => void reset()}
        />
      </Modal.Footer>
    </>
  );
}
