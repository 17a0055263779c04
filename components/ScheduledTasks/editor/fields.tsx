import React, { type ReactNode } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Error as ErrorText, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { px, space, useTheme } from '@/lib/theme';

// The small controls the task editor is built from.

export function FieldRow({ label, hint, error, children, testID }: { label?: string; hint?: string; error?: string | null; children: ReactNode; testID?: string }) {
  return (
    <View testID={testID} style={{ gap: space(1) }}>
      {label ? (
        <Text size="xsmall" weight="medium">
          {label}
        </Text>
      ) : null}
      {children}
      {error ? <ErrorText size="xsmall">{error}</ErrorText> : hint ? <Caption>{hint}</Caption> : null}
    </View>
  );
}

export function Toggle({ value, onChange, label, detail, testID, disabled }: { value: boolean; onChange: (next: boolean) => void; label: string; detail?: string; testID?: string; disabled?: boolean }) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole="switch"
      accessibilityLabel={label}
      accessibilityState={{ checked: value, disabled }}
      disabled={disabled}
      onPress={() => onChange(!value)}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), opacity: disabled ? 0.5 : 1 }}
    >
      <View style={{ width: 32, height: 18, borderRadius: 9, padding: 2, backgroundColor: value ? theme.color.blue[60] : theme.color.gray[20], alignItems: value ? 'flex-end' : 'flex-start' }}>
        <View style={{ width: 14, height: 14, borderRadius: 7, backgroundColor: theme.white }} />
      </View>
      <View style={{ flex: 1 }}>
        <Text>{label}</Text>
        {detail ? <Caption>{detail}</Caption> : null}
      </View>
    </Pressable>
  );
}

export interface ChoiceOption<T extends string> {
  value: T;
  label: string;
}

/** A row of mutually exclusive chips. */
export function Segmented<T extends string>({ value, options, onChange, testID, label }: { value: T; options: readonly ChoiceOption<T>[]; onChange: (next: T) => void; testID?: string; label?: string }) {
  const theme = useTheme();
  return (
    <View testID={testID} accessibilityRole="radiogroup" accessibilityLabel={label} style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1) }}>
      {options.map((option) => {
        const selected = option.value === value;
        return (
          <Pressable
            key={option.value}
            testID={testID ? `${testID}-${option.value}` : undefined}
            accessibilityRole="radio"
            accessibilityLabel={option.label}
            accessibilityState={{ checked: selected }}
            onPress={() => onChange(option.value)}
            style={{
              paddingHorizontal: space(3),
              height: 28,
              justifyContent: 'center',
              borderRadius: px(theme.borderRadius.small),
              borderWidth: 1,
              borderColor: selected ? theme.color.blue[60] : theme.color.gray[10],
              backgroundColor: selected ? theme.color.blue[5] : theme.background,
            }}
          >
            <Text size="xsmall" weight={selected ? 'semibold' : 'normal'} color={selected ? theme.color.blue[60] : undefined}>
              {option.label}
            </Text>
          </Pressable>
        );
      })}
    </View>
  );
}

/** A field-sized trigger that opens a menu of choices. */
export function Select<T extends string | number>({
  value,
  options,
  onChange,
  testID,
  label,
  placeholder,
}: {
  value: T | null;
  options: readonly { value: T; label: string }[];
  onChange: (next: T) => void;
  testID?: string;
  label: string;
  placeholder?: string;
}) {
  const theme = useTheme();
  const current = options.find((o) => o.value === value);
  const items: MenuItem[] = options.map((o) => ({ kind: 'checkbox', key: `opt-${o.value}`, label: o.label, selected: o.value === value, onSelect: () => onChange(o.value) }));
  return (
    <DropdownMenu
      items={items}
      accessibilityLabel={label}
      trigger={
        <View
          testID={testID}
          style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), height: 32, minWidth: 120, paddingHorizontal: space(3), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.color.gray[20], backgroundColor: theme.background }}
        >
          <Text size="xsmall" numberOfLines={1} style={{ flex: 1 }} intent={current ? 'default' : 'secondary'}>
            {current?.label ?? placeholder ?? ''}
          </Text>
          <Icon name="chevron-down" size="xsmall" intent="secondary" />
        </View>
      }
    />
  );
}

