import React, { useMemo } from 'react';
import { View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import {
  DEFAULT_MODEL,
  explicitModelSelectionUpdate,
  isCreditRestricted,
  isModelCreditAvailable,
  isTeamModelDefault,
  settingsModelOrDefault,
  useModelCatalog,
  useModelOptions,
  type ModelCatalog,
  type ModelPickerOption,
} from '@/lib/models';
import type { RoomMeta } from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

import { Section } from './fields';

// The room's default agent: follow the team's (or account's) default, or one of the catalog's models.

export interface DefaultAgentChoice {
  /** "" follows the default. */
  value: string;
  label: string;
  description: string;
  disabled: boolean;
}

/** The stored default as the room settings read it; "" when the room has none. */
function storedDefault(room: RoomMeta): string {
  const value = room.channelSettings?.agentSettings?.defaultAgent;
  return typeof value === 'string' ? value : '';
}

export function defaultAgentChoices(catalog: ModelCatalog | null | undefined, options: { pickerOptions: ModelPickerOption[]; settingsOptions: ModelPickerOption[]; defaultModel: string }, team: boolean): DefaultAgentChoice[] {
  const all: ModelPickerOption[] = [];
  for (const option of [...options.pickerOptions, ...options.settingsOptions]) if (!all.some((one) => one.value === option.value)) all.push(option);
  const defaultOption = all.find((one) => one.value === options.defaultModel);
  const model = defaultOption && options.defaultModel !== DEFAULT_MODEL ? defaultOption.label : t('rooms:settings.agent.auto', 'Auto');
  const follow: DefaultAgentChoice = team
    ? { value: '', label: t('rooms:settings.agent.teamDefault', 'Team default ({{model}})', { model }), description: t('rooms:settings.agent.teamDefaultDetail', 'Follow the model selected in team settings'), disabled: false }
    : { value: '', label: t('rooms:settings.agent.accountDefault', 'Account default ({{model}})', { model }), description: t('rooms:settings.agent.accountDefaultDetail', 'Follow the model selected in account settings'), disabled: false };
  const restricted = isCreditRestricted(catalog);
  const reason = catalog?.creditAccess?.reason;
  return [
    follow,
    ...all.map((option) => {
      const creditLocked = restricted && !isModelCreditAvailable(catalog, option.value);
      const disabled = !option.selectable || creditLocked;
      const description = disabled
        ? reason
          ? t('rooms:settings.agent.unavailableCredit', 'Unavailable with current credit access')
          : t('rooms:settings.agent.unavailable', 'Unavailable')
        : option.description;
      return { value: option.value, label: option.label, description, disabled };
    }),
  ];
}

export interface DefaultAgent {
  /** The stored default resolved against the catalog; "" when none. */
  storedKey: string;
  choices: DefaultAgentChoice[];
  /** The meta update's model part for the chosen key. */
  updateFor: (chosenKey: string, touched: boolean) => string | null | undefined;
}

export function useDefaultAgent(room: RoomMeta): DefaultAgent {
  const { workspace } = useActiveWorkspace();
  const catalog = useModelCatalog(room.id, { workspaceId: room.workspaceId }).data ?? null;
  const stored = storedDefault(room);
  const options = useModelOptions(catalog, stored || null);
  return useMemo(() => {
    const storedKey = stored ? settingsModelOrDefault(stored, catalog ? options.settingsOptions : null, catalog) : '';
    return {
      storedKey,
      choices: defaultAgentChoices(catalog, options, isTeamModelDefault(catalog, workspace)),
      updateFor: (chosenKey, touched) => explicitModelSelectionUpdate(storedKey, chosenKey, touched),
    };
  }, [stored, catalog, options, workspace]);
}

export function DefaultAgentField({ agent, value, disabled, onChange }: { agent: DefaultAgent; value: string; disabled?: boolean; onChange: (value: string) => void }) {
  const theme = useTheme();
  const title = t('rooms:settings.agent.title', 'Default Agent');
  const current = agent.choices.find((choice) => choice.value === value) ?? agent.choices[0];
  const items: MenuItem[] = agent.choices.map((choice) => ({
    kind: 'default',
    key: choice.value || 'default',
    label: choice.label,
    disabled: choice.disabled,
    suffix: choice.value === value ? <Icon name="check" size="small" intent="primary" /> : choice.disabled ? <Caption>{choice.description}</Caption> : undefined,
    onSelect: () => onChange(choice.value),
  }));
  const shown = (
    <View
      testID="room-settings-agent-picker"
      style={{
        flex: 1,
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        padding: space(3),
        borderRadius: px(theme.borderRadius.small),
        borderWidth: 1,
        borderColor: theme.border.subtle,
        opacity: disabled ? 0.5 : 1,
      }}
    >
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text weight="medium" numberOfLines={1}>
          {current?.label}
        </Text>
        {current?.description ? <Caption numberOfLines={1}>{current.description}</Caption> : null}
      </View>
      <Icon name="chevron-down" size="small" intent="secondary" />
    </View>
  );
  return (
    <Section title={title} testID="room-settings-agent">
      {disabled ? shown : <DropdownMenu items={items} accessibilityLabel={title} trigger={shown} />}
    </Section>
  );
}
