import React from 'react';
import { View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { reasoningEffortCopy, type ModelPickerOption } from '@/lib/models';
import { px, space, useTheme } from '@/lib/theme';

// The composer's model and effort pickers: compact triggers beside the send button, menus of what the catalog
// offers. Options that cannot be chosen are listed greyed; a restriction says why choices are missing.

function Trigger({ testID, icon, label, compact }: { testID: string; icon: IconName; label: string; compact?: boolean }) {
  const theme = useTheme();
  return (
    <View
      testID={testID}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), height: 32, paddingHorizontal: space(2), borderRadius: px(theme.borderRadius.small), maxWidth: 180 }}
    >
      <Icon name={icon} size="small" color={theme.text} />
      {compact ? null : (
        <Text size="xsmall" ellipsis>
          {label}
        </Text>
      )}
      <Icon name="chevron-down" size="xsmall" intent="secondary" />
    </View>
  );
}

function restrictionItems(restriction: string | null | undefined): MenuItem[] {
  return restriction ? [{ kind: 'section', key: 'restriction', items: [{ kind: 'label', key: 'restriction-text', label: restriction }] }] : [];
}

export interface ModelPickerProps {
  options: ModelPickerOption[];
  value: string;
  onChange(value: string): void;
  restriction?: string | null;
  /** Phone width: the menu drawn for small screens, the trigger without its text. */
  small?: boolean;
}

export function ModelPicker({ options, value, onChange, restriction, small }: ModelPickerProps) {
  const current = options.find((option) => option.value === value);
  const items: MenuItem[] = [
    {
      kind: 'section',
      key: 'models',
      label: t('chats:modelPicker.title', 'Model'),
      items: options.map<MenuItem>((option) =>
        option.selectable
          ? { kind: 'checkbox', key: option.value, label: option.label, selected: option.value === value, onSelect: () => onChange(option.value) }
          : { kind: 'default', key: option.value, label: option.label, disabled: true },
      ),
    },
    ...restrictionItems(restriction),
  ];
  const label = current?.label ?? options[0]?.label ?? '';
  return (
    <DropdownMenu
      items={items}
      side="top"
      align="end"
      small={small}
      accessibilityLabel={t('chats:modelPicker.label', 'Model: {{model}}', { model: label })}
      trigger={<Trigger testID="composer-model-picker" icon="model" label={label} compact={small} />}
    />
  );
}

export interface EffortPickerProps {
  levels: string[];
  value: string;
  onChange(level: string): void;
  restriction?: string | null;
  small?: boolean;
}

export function EffortPicker({ levels, value, onChange, restriction, small }: EffortPickerProps) {
  const items: MenuItem[] = [
    {
      kind: 'section',
      key: 'efforts',
      label: t('chats:effortPicker.title', 'Thinking effort'),
      items: levels.map<MenuItem>((level) => ({ kind: 'checkbox', key: level, label: reasoningEffortCopy(level), selected: level === value, onSelect: () => onChange(level) })),
    },
    ...restrictionItems(restriction),
  ];
  const label = reasoningEffortCopy(value);
  return (
    <DropdownMenu
      items={items}
      side="top"
      align="end"
      small={small}
      accessibilityLabel={t('chats:effortPicker.label', 'Thinking effort: {{effort}}', { effort: label })}
      trigger={<Trigger testID="composer-effort-picker" icon="light-bulb" label={label} compact={small} />}
    />
  );
}
