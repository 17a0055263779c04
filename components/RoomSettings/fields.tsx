import React, { type ReactNode } from 'react';
import { Pressable, Switch, View } from 'react-native';

import { Caption, Subtitle, Text } from '@/components/kit';
import { px, space, useTheme } from '@/lib/theme';

// The form's building blocks: a titled section, a radio choice with a description, and a labelled switch.

export function Section({ title, caption, children, testID }: { title?: string; caption?: string; children?: ReactNode; testID?: string }) {
  return (
    <View testID={testID} style={{ gap: space(2) }}>
      {title ? <Subtitle weight="semibold">{title}</Subtitle> : null}
      {caption ? <Caption>{caption}</Caption> : null}
      {children}
    </View>
  );
}

export interface ChoiceProps {
  testID?: string;
  selected: boolean;
  title: string;
  detail?: string;
  disabled?: boolean;
  onPress: () => void;
}

export function Choice({ testID, selected, title, detail, disabled, onPress }: ChoiceProps) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole="radio"
      accessibilityLabel={title}
      aria-checked={selected}
      aria-disabled={!!disabled}
      disabled={disabled}
      onPress={onPress}
      style={{
        flexDirection: 'row',
        gap: space(2),
        padding: space(3),
        borderRadius: px(theme.borderRadius.small),
        borderWidth: 1,
        borderColor: selected ? theme.color.blue[60] : theme.border.subtle,
        opacity: disabled ? 0.5 : 1,
      }}
    >
      <View style={{ width: 16, height: 16, marginTop: 2, borderRadius: 8, borderWidth: selected ? 5 : 1, borderColor: selected ? theme.color.blue[60] : theme.secondary }} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text weight="medium">{title}</Text>
        {detail ? <Caption>{detail}</Caption> : null}
      </View>
    </Pressable>
  );
}

export interface SwitchRowProps {
  testID?: string;
  label: string;
  /** The accessible name when the visible label only says the state. */
  accessibilityLabel?: string;
  value: boolean;
  disabled?: boolean;
  onChange: (value: boolean) => void;
}

export function SwitchRow({ testID, label, accessibilityLabel, value, disabled, onChange }: SwitchRowProps) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'space-between', gap: space(2) }}>
      <Text style={{ flex: 1, minWidth: 0 }}>{label}</Text>
      <Switch testID={testID} accessibilityLabel={accessibilityLabel ?? label} value={value} disabled={disabled} onValueChange={onChange} />
    </View>
  );
}
