import React from 'react';
import { Pressable, Switch, View } from 'react-native';

import { Caption, Text, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { isNumberInput, type QuestionField, type QuestionOption, type QuestionValue } from '@/lib/message-content';
import { lightTheme, px, sharedTokens, space, useTheme } from '@/lib/theme';

// One field of an agent's question form. Choice fields can also take a free answer ("Custom") where the form asks
// for it; hovering an option reports it so the form can show its preview.

export interface QuestionFieldProps {
  field: QuestionField;
  value: QuestionValue | undefined;
  onChange: (value: QuestionValue) => void;
  allowCustom: boolean;
  disabled: boolean;
  onHoverOption: (option: QuestionOption | null) => void;
}

function ChoiceButton({
  label,
  selected,
  disabled,
  onPress,
  onHover,
  shape,
  testID,
}: {
  label: string;
  selected: boolean;
  disabled: boolean;
  onPress: () => void;
  onHover?: (hovered: boolean) => void;
  shape: 'button' | 'chip' | 'radio';
  testID?: string;
}) {
  const theme = useTheme();
  const role = shape === 'radio' ? 'radio' : shape === 'chip' ? 'checkbox' : 'button';
  return (
    <Pressable
      testID={testID}
      accessibilityRole={role}
      accessibilityLabel={label}
      accessibilityState={role === 'button' ? { selected, disabled } : { checked: selected, disabled }}
      disabled={disabled}
      onPress={onPress}
      onHoverIn={() => onHover?.(true)}
      onHoverOut={() => onHover?.(false)}
      style={(state) => {
        const hovered = (state as { hovered?: boolean }).hovered;
        const base = {
          flexDirection: 'row' as const,
          alignItems: 'center' as const,
          gap: space(2),
          opacity: disabled ? 0.6 : 1,
        };
        if (shape === 'radio') return { ...base, paddingVertical: space(1) };
        return {
          ...base,
          paddingHorizontal: space(3),
          paddingVertical: space(1),
          borderWidth: 1,
          borderRadius: px(shape === 'chip' ? sharedTokens.borderRadius.max : sharedTokens.borderRadius.small),
          borderColor: selected ? theme.primary : theme.border.subtle,
          backgroundColor: selected ? theme.color.blue[5] : hovered ? theme.activeHover : theme.background,
        };
      }}
    >
      {shape === 'radio' ? (
        <View
          style={{
            width: 16,
            height: 16,
            borderRadius: 8,
            borderWidth: selected ? 5 : 1,
            borderColor: selected ? theme.primary : theme.subtle,
          }}
        />
      ) : null}
      <Text size="small" weight={selected && shape !== 'radio' ? 'semibold' : 'normal'}>
        {label}
      </Text>
    </Pressable>
  );
}

const asList = (value: QuestionValue | undefined): string[] => (Array.isArray(value) ? value : []);
const asString = (value: QuestionValue | undefined): string => (typeof value === 'string' ? value : '');

function ChoiceField({ field, value, onChange, allowCustom, disabled, onHoverOption }: QuestionFieldProps) {
  const multiple = field.kind === 'chips' && !field.singleChoice;
  const values = field.kind === 'chips' ? asList(value) : asString(value) ? [asString(value)] : [];
  const known = new Set(field.options.map((option) => option.value));
  const customValue = values.find((item) => !known.has(item)) ?? '';
  const [customOpen, setCustomOpen] = React.useState(customValue !== '');
  const shape = field.kind === 'radio' ? 'radio' : field.kind === 'chips' ? 'chip' : 'button';

  const commit = (next: string[]) => onChange(field.kind === 'chips' ? next : (next[0] ?? ''));
  const choose = (option: string) => {
    if (multiple) {
      commit(values.includes(option) ? values.filter((item) => item !== option) : [...values, option]);
      return;
    }
    setCustomOpen(false);
    commit([option]);
  };
  const setCustom = (text: string) => {
    const chosen = values.filter((item) => known.has(item));
    if (multiple) commit(text ? [...chosen, text] : chosen);
    else commit(text ? [text] : []);
  };
  const chosenDescription = field.kind === 'select' ? field.options.find((option) => values.includes(option.value))?.description : undefined;

  return (
    <View style={{ gap: space(2) }}>
      <View style={{ flexDirection: shape === 'radio' ? 'column' : 'row', flexWrap: 'wrap', gap: space(2) }}>
        {field.options.map((option) => (
          <ChoiceButton
            key={option.value}
            testID={`question-option-${field.name}-${option.value}`}
            label={option.label}
            selected={values.includes(option.value)}
            disabled={disabled}
            shape={shape}
            onPress={() => choose(option.value)}
            onHover={(hovered) => onHoverOption(hovered ? option : null)}
          />
        ))}
        {allowCustom ? (
          <ChoiceButton
            testID={`question-option-${field.name}-custom`}
            label={t('chats:messageContent.question.custom', 'Custom')}
            selected={customOpen}
            disabled={disabled}
            shape={shape}
            onPress={() => {
              if (customOpen) {
                setCustomOpen(false);
                setCustom('');
                return;
              }
              setCustomOpen(true);
              if (!multiple) commit([]);
            }}
          />
        ) : null}
      </View>
      {customOpen ? (
        <TextInput
          testID={`question-custom-${field.name}`}
          accessibilityLabel={t('chats:messageContent.question.customAnswer', 'Custom answer')}
          placeholder={t('chats:messageContent.question.typeYourAnswer', 'Type your answer...')}
          value={customValue}
          editable={!disabled}
          onChangeText={setCustom}
        />
      ) : null}
      {chosenDescription ? <Caption>{chosenDescription}</Caption> : null}
    </View>
  );
}

export function QuestionFieldView(props: QuestionFieldProps) {
  const theme = useTheme();
  const { field, value, onChange, disabled } = props;
  let control: React.ReactNode;
  switch (field.kind) {
    case 'toggle':
      control = (
        <Switch
          testID={`question-field-${field.name}`}
          accessibilityLabel={field.label}
          value={value === true}
          disabled={disabled}
          onValueChange={(next) => onChange(next)}
          trackColor={{ true: theme.primary, false: theme.subtle }}
          thumbColor={lightTheme.background}
          {...({ activeThumbColor: lightTheme.background } as object)}
        />
      );
      break;
    case 'number':
      control = (
        <TextInput
          testID={`question-field-${field.name}`}
          accessibilityLabel={field.label}
          placeholder={field.placeholder}
          inputMode="decimal"
          value={asString(value)}
          editable={!disabled}
          onChangeText={(text) => {
            if (isNumberInput(text)) onChange(text);
          }}
        />
      );
      break;
    case 'text':
      control = (
        <TextInput
          testID={`question-field-${field.name}`}
          accessibilityLabel={field.label}
          placeholder={field.placeholder}
          value={asString(value)}
          editable={!disabled}
          onChangeText={(text) => onChange(text)}
        />
      );
      break;
    default:
      control = <ChoiceField {...props} />;
  }
  return (
    <View style={{ gap: space(1) }}>
      <Text size="small" weight="medium">
        {field.label}
        {field.required ? <Text intent="error"> *</Text> : null}
      </Text>
      {field.description ? <Caption>{field.description}</Caption> : null}
      {control}
    </View>
  );
}
