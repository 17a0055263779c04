import { useQueryClient } from '@tanstack/react-query';
import React, { useMemo, useState } from 'react';
import { Switch, View } from 'react-native';

import { Body, Caption, EmptyState, Error as ErrorText, Loader, SButton, showSuccessToast, Subtitle, Text } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { DropdownMenu } from '@/components/overlays';
import { t } from '@/lib/i18n';
import {
  DEFAULT_MODEL,
  ModelQueryKeys,
  canManageModels,
  canOpenModelSettings,
  isModelCreditAvailable,
  isTeamModelDefault,
  modelOptionDescription,
  modelOptionName,
  selectionRestrictionTexts,
  useModelCatalog,
  type ModelOption,
} from '@/lib/models';
import { space, useTheme } from '@/lib/theme';
import { refetchMyWorkspaces, updateWorkspace } from '@/lib/workspaces';

import { SettingsCard, SettingsPage } from '../SettingsPage';

import { MODEL_CREDIT_BADGES, chooseDefault, configurableModels, initialModelPicker, sameModelPicker, toggleModel, type ModelPickerDraft } from './modelSettings';

const isManagerRole = (role: string | undefined) => ['OWNER', 'ADMIN'].includes((role ?? '').toUpperCase());

function creditBadge(model: string): string | null {
  const badge = MODEL_CREDIT_BADGES[model];
  if (badge === 'veryHigh') return t('settings.models.badge.veryHigh', 'Very high credit usage');
  if (badge === 'higher') return t('settings.models.badge.higher', 'Higher credit usage');
  return null;
}

function ModelRow({ option, on, locked, disabled, onToggle }: { option: ModelOption; on: boolean; locked: boolean; disabled: boolean; onToggle: (on: boolean) => void }) {
  const theme = useTheme();
  const name = modelOptionName(option);
  const badge = creditBadge(option.value);
  return (
    <View testID={`model-row-${option.value}`} style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), paddingVertical: space(2) }}>
      <View style={{ flex: 1, gap: space(1) }}>
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', alignItems: 'center', gap: space(2) }}>
          <Text weight="medium">{name}</Text>
          {badge ? (
            <Caption testID={`model-badge-${option.value}`} intent="warning">
              {badge}
            </Caption>
          ) : null}
        </View>
        {modelOptionDescription(option) ? <Caption>{modelOptionDescription(option)}</Caption> : null}
        {locked ? <Caption intent="error">{t('settings.models.creditLocked', 'Unavailable with current credit access')}</Caption> : null}
      </View>
      <Switch
        testID={`model-toggle-${option.value}`}
        accessibilityLabel={t('settings.models.show', 'Show {{model}} in the model picker', { model: name })}
        value={on}
        disabled={disabled}
        onValueChange={onToggle}
        trackColor={{ false: theme.color.gray[20], true: theme.color.blue[60] }}
        thumbColor={theme.white}
        // The web switch takes its "on" colours from props of its own.
        {...({ activeThumbColor: theme.white, activeTrackColor: theme.color.blue[60] } as object)}
      />
    </View>
  );
}

/** /settings/models: which models the team's composers offer, and the team's default model. */
export function ModelsSettings() {
  const { workspace, isLoading } = useActiveWorkspace();
  const manager = isManagerRole(workspace?.role);
  const queryClient = useQueryClient();
  const catalogQuery = useModelCatalog(null, { workspaceId: workspace?.id ?? null, live: false, enabled: manager });
  const catalog = catalogQuery.data ?? null;
  const models = useMemo(() => configurableModels(catalog), [catalog]);
  const order = useMemo(() => models.map((option) => option.value), [models]);
  const saved = useMemo(() => initialModelPicker(catalog), [catalog]);
  const [draft, setDraft] = useState<ModelPickerDraft | null>(null);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const current = draft ?? saved;

  const title = t('settings.models.title', 'Models');
  if (isLoading) {
    return (
      <SettingsPage title={title} testID="models-settings">
        <Loader />
      </SettingsPage>
    );
  }
  if (!manager || (catalog && !canOpenModelSettings(catalog))) {
    return (
      <SettingsPage title={title} testID="models-settings">
        <View testID="models-not-allowed">
          <EmptyState icon="lock" title={t('settings.models.notAllowed', 'Only team owners and admins can edit settings')} />
        </View>
      </SettingsPage>
    );
  }

  const team = isTeamModelDefault(catalog, workspace);
  const defaultTitle = team ? t('settings.models.teamDefault', 'Team default') : t('settings.models.accountDefault', 'Account default');
  const defaultOption = [{ value: DEFAULT_MODEL, kind: 'auto' as const }, ...models].find((option) => option.value === current.defaultModel);
  const defaultName = defaultOption ? modelOptionName(defaultOption) : modelOptionName({ value: DEFAULT_MODEL, kind: 'auto' });
  const restrictions = selectionRestrictionTexts(catalog);
  const changed = !sameModelPicker(current, saved);
  // A plan that does not allow choosing models still opens the screen, read-only, with the reason.
  const editable = !catalog || canManageModels(catalog);

  const save = async () => {
    if (!workspace || saving || !changed || !editable) return;
    setSaving(true);
    setError(null);
    try {
      await updateWorkspace(workspace.id, { wsSettings: { modelPicker: { enabledModels: current.enabledModels, defaultModel: current.defaultModel } } });
      // Every composer's catalog follows the new choice.
      await queryClient.invalidateQueries({ queryKey: ModelQueryKeys.all });
      setDraft(null);
      void refetchMyWorkspaces(queryClient);
      showSuccessToast(t('settings.models.saved', 'Model settings saved'));
    } catch {
      setError(t('settings.models.saveFailed', 'Could not save model settings. Please try again.'));
    } finally {
      setSaving(false);
    }
  };

  return (
    <SettingsPage title={title} testID="models-settings">
      <Body intent="secondary">
        {t('settings.models.intro', 'Choose which models appear in the message composer for everyone in {{workspace}}.', { workspace: workspace?.name ?? '' })}
      </Body>
      {restrictions.map((text) => (
        <Caption key={text}>{text}</Caption>
      ))}
      {catalogQuery.isPending ? (
        <Loader />
      ) : catalogQuery.isError ? (
        <View style={{ gap: space(2), alignItems: 'flex-start' }}>
          <ErrorText>{t('settings.models.loadFailed', 'Could not load the models. Please try again.')}</ErrorText>
          <SButton size="small" label={t('settings.models.retry', 'Try again')} onPress={() => void catalogQuery.refetch()} />
        </View>
      ) : (
        <>
          <SettingsCard testID="models-default">
            <Subtitle>{defaultTitle}</Subtitle>
            <Caption>
              {team
                ? t('settings.models.teamDefaultHint', 'New rooms and runs use this model unless someone picks another.')
                : t('settings.models.accountDefaultHint', 'Your rooms and runs use this model unless you pick another.')}
            </Caption>
            <View style={{ flexDirection: 'row' }}>
              {editable && !saving ? (
                <DropdownMenu
                  accessibilityLabel={defaultTitle}
                  items={[{ value: DEFAULT_MODEL, kind: 'auto' as const }, ...models].map((option) => ({
                    key: option.value,
                    kind: 'checkbox' as const,
                    label: modelOptionName(option),
                    selected: option.value === current.defaultModel,
                    onSelect: () => setDraft(chooseDefault(current, option.value, order)),
                  }))}
                  trigger={<SButton testID="models-default-trigger" size="small" variant="outline" rightIcon="chevron-down" label={defaultName} />}
                />
              ) : (
                <SButton testID="models-default-trigger" size="small" variant="outline" rightIcon="chevron-down" label={defaultName} disabled />
              )}
            </View>
          </SettingsCard>
          <SettingsCard testID="models-list">
            <Subtitle>{t('settings.models.pickerTitle', 'Models in the picker')}</Subtitle>
            <Caption>{t('settings.models.autoAlways', 'Auto is always available.')}</Caption>
            <View>
              {models.map((option) => (
                <ModelRow
                  key={option.value}
                  option={option}
                  on={current.enabledModels.includes(option.value)}
                  locked={!isModelCreditAvailable(catalog, option.value)}
                  disabled={saving || !editable}
                  onToggle={(on) => setDraft(toggleModel(current, option.value, on, order))}
                />
              ))}
            </View>
          </SettingsCard>
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
            <SButton testID="models-save" intent="primary" label={t('settings.models.save', 'Save')} disabled={!changed || saving || !editable} loading={saving} onPress={() => void save()} />
            {error ? <ErrorText testID="models-save-error">{error}</ErrorText> : null}
          </View>
        </>
      )}
    </SettingsPage>
  );
}
