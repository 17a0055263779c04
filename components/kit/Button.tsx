import React from 'react';
import { ActivityIndicator, View, type PressableProps, type StyleProp, type ViewStyle } from 'react-native';
import KitIcon from './icons/Icon';
import type { IconName } from './icons/IconContent';
import { getPressableStyle, useTheme, getIntentColor, type EIntent, Hue, Theme } from '@/lib/theme';
import { SIZE_MAP } from './Loader';
import { PressableScale } from './PressFeedback';
import { Text } from './Text';

export type ButtonSize = 'medium' | 'small' | 'xsmall' | 'xxsmall';
export type ButtonVariant = 'solid' | 'outline' | 'ghost';

export interface ButtonStyleInput {
  size?: ButtonSize;
  variant?: ButtonVariant;
  intent?: EIntent;
  disabled?: boolean;
  loading?: boolean;
  block?: boolean;
  circle?: boolean;
  iconOnly?: boolean;
}

const HEIGHT: Record<ButtonSize, number | undefined> = { medium: 40, small: 32, xsmall: 28, xxsmall: undefined };

export function buttonBackground(theme: Theme, variant: ButtonVariant, intent: EIntent, disabled: boolean): string {
  const c = theme.color;
  if (variant === 'ghost') return 'transparent';
  if (variant === 'outline') return theme.background;
  if (disabled) return intent === 'primary' ? c.blue[20] : intent === 'error' ? c.red[20] : c.gray[5];
  if (intent === 'primary') return c.blue[60];
  if (intent === 'error') return c.red[60];
  if (intent === 'success') return c.green[60];
  return theme.background;
}

export function buttonBorder(theme: Theme, variant: ButtonVariant, intent: EIntent): string {
  const c = theme.color;
  if (variant === 'ghost') return 'transparent';
  if (variant === 'outline') {
    if (intent === 'primary') return c.blue[40];
    if (intent === 'error') return c.red[40];
    if (intent === 'success') return c.green[40];
  }
  return c.gray[10];
}

export function buttonForeground(theme: Theme, variant: ButtonVariant, intent: EIntent, disabled: boolean, loading: boolean): string {
  const c = theme.color;
  if (disabled || loading) return c.gray[60];
  if (variant === 'outline' || variant === 'ghost') {
    if (intent === 'primary') return c.blue[60];
    if (intent === 'error') return c.red[60];
    if (intent === 'success') return c.green[60];
    if (variant === 'ghost' && intent === 'secondary') return c.gray[60];
    return theme.text;
  }
  return intent === 'primary' || intent === 'error' || intent === 'success' ? theme.background : theme.text;
}

/** Box metrics and colours of a button. */
export function getButtonStyle(theme: Theme, input: ButtonStyleInput): ViewStyle {
  const { size = 'medium', variant = 'solid', intent = 'secondary', disabled = false, block, circle, iconOnly } = input;
  const height = HEIGHT[size];
  const paddingHorizontal = iconOnly ? 0 : size === 'medium' ? 16 : size === 'xxsmall' ? 8 : 12;
  const style: ViewStyle = {
    flexDirection: 'row',
    alignItems: 'center',
    justifyContent: 'center',
    gap: size === 'xxsmall' ? 4 : 8,
    paddingHorizontal,
    borderRadius: circle ? 9999 : 8,
    borderWidth: 1,
    borderColor: buttonBorder(theme, variant, intent),
    backgroundColor: buttonBackground(theme, variant, intent, disabled),
    overflow: 'hidden',
  };
  if (height !== undefined) style.height = height;
  else style.paddingVertical = 4;
  if (iconOnly) style.width = size === 'medium' ? 40 : 32;
  if (block) {
    style.width = '100%';
    style.flexGrow = 1;
  }
  return style;
}

export interface SButtonProps extends Omit<PressableProps, 'style' | 'children' | 'disabled'>, ButtonStyleInput {
  label?: string;
  hideLabel?: boolean;
  leftIcon?: IconName;
  rightIcon?: IconName;
  style?: StyleProp<ViewStyle>;
}

/** The kit's button: sizes, variants and intents, with press feedback. */
export function SButton({
  label,
  hideLabel,
  leftIcon,
  rightIcon,
  size = 'medium',
  variant = 'solid',
  intent = 'secondary',
  disabled = false,
  loading = false,
  block,
  circle,
  style,
  accessibilityLabel,
  ...rest
}: SButtonProps) {
  const theme = useTheme();
  const showLabel = !!label && !hideLabel;
  const adornments = [loading, !!leftIcon, !!rightIcon].filter(Boolean).length;
  const iconOnly = !showLabel && adornments === 1;
  const foreground = buttonForeground(theme, variant, intent, disabled, loading);
  const box = getButtonStyle(theme, { size, variant, intent, disabled, loading, block, circle, iconOnly });
  const textSize = size === 'xxsmall' ? 'xsmall' : 'small';
  // On a solid fill the intent colour is the fill itself; the loader takes the label colour instead.
  const loaderColor = variant === 'solid' ? buttonForeground(theme, variant, intent, false, false) : getIntentColor(theme, intent);
  const overlay = theme.colorScheme === 'dark' ? '255, 255, 255' : '0, 0, 0';

  return (
    <PressableScale
      feedback="button"
      accessibilityRole="button"
      accessibilityLabel={accessibilityLabel ?? label}
      accessibilityState={{ disabled: disabled || loading, busy: loading }}
      disabled={disabled || loading}
      containerStyle={block ? { width: '100%', flexGrow: 1 } : { alignSelf: 'flex-start' }}
      {...rest}
      style={(state: { pressed: boolean; hovered?: boolean }) => {
        const { hovered, pressed } = state;
        const interaction = variant === 'ghost' && !disabled ? getPressableStyle(theme, { hovered, pressed }) : {};
        return [box, interaction, { cursor: disabled ? 'not-allowed' : 'pointer' } as ViewStyle, style];
      }}
    >
      {(state) => (
        <>
          {loading ? <ActivityIndicator size={SIZE_MAP.small} color={loaderColor} /> : null}
          {leftIcon ? <KitIcon name={leftIcon} size={textSize} color={foreground} /> : null}
          {showLabel ? (
            <Text size={textSize} weight="semibold" color={foreground} numberOfLines={1}>
              {label}
            </Text>
          ) : null}
          {rightIcon ? <KitIcon name={rightIcon} size={textSize} color={foreground} /> : null}
          {variant !== 'ghost' && !disabled && (state.hovered || state.pressed) ? (
            <View
              pointerEvents="none"
              style={{
                position: 'absolute',
                top: 0,
                left: 0,
                right: 0,
                bottom: 0,
                backgroundColor: `rgba(${overlay}, ${state.pressed ? 0.2 : 0.1})`,
              }}
            />
          ) : null}
        </>
      )}
    </PressableScale>
  );
}

const INTENT_HUE: Partial<Record<EIntent, Hue>> = { primary: 'blue', error: 'red', success: 'green', warning: 'yellow', secondary: 'gray' };

export interface TextButtonProps extends Omit<PressableProps, 'style' | 'children' | 'disabled'> {
  disabled?: boolean;
  label: string;
  intent?: EIntent;
  size?: 'xsmall' | 'small' | 'medium';
  leftIcon?: IconName;
  rightIcon?: IconName;
  style?: StyleProp<ViewStyle>;
}

/** A label-only button in the intent's colour, brightening on hover and press. */
export function TextButton({ label, intent = 'primary', size = 'small', leftIcon, rightIcon, disabled, style, ...rest }: TextButtonProps) {
  const theme = useTheme();
  const hue = INTENT_HUE[intent];
  const color = disabled ? (hue ? theme.color[hue][20] : theme.color.gray[5]) : getIntentColor(theme, intent);
  return (
    <PressableScale
      feedback="button"
      accessibilityRole="button"
      accessibilityLabel={label}
      disabled={disabled}
      {...rest}
      style={(state: { pressed: boolean; hovered?: boolean }) => {
        const { hovered, pressed } = state;
        const row: ViewStyle = { flexDirection: 'row', alignItems: 'center', gap: 4, opacity: hovered || pressed ? 1 : 0.8 };
        return [row, style];
      }}
    >
      {leftIcon ? <KitIcon name={leftIcon} size={size} color={color} /> : null}
      <Text size={size} weight="semibold" color={color}>
        {label}
      </Text>
      {rightIcon ? <KitIcon name={rightIcon} size={size} color={color} /> : null}
    </PressableScale>
  );
}
