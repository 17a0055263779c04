import React, { forwardRef, useEffect, useRef, useState } from 'react';
import {
  ActivityIndicator,
  Animated,
  TextInput as RNTextInput,
  View,
  type StyleProp,
  type TextInputProps as RNTextInputProps,
  type ViewStyle,
} from 'react-native';
import KitIcon from './icons/Icon';
import type { IconName } from './icons/IconContent';
import { lineHeightCss, useReducedMotion, useTheme } from '@/lib/theme';
import { SIZE_MAP } from './Loader';
import { Caption, Error as ErrorText, Text } from './Text';

export const PULSE_OUT_MS = 160;
export const PULSE_BACK_MS = 460;
export const PULSE_SCALE = 1.025;

export interface KitTextInputProps extends RNTextInputProps {
  label?: string;
  helperText?: string;
  error?: string;
  leftIcon?: IconName;
  rightIcon?: IconName;
  prefix?: string;
  suffix?: string;
  size?: 'small' | 'medium';
  loading?: boolean;
  /** Changing this value flashes the field. */
  pulseKey?: string | number;
  containerStyle?: StyleProp<ViewStyle>;
}

/** A labelled text field with helper and error text, icons, prefix and suffix. */
export const TextInput = forwardRef<RNTextInput, KitTextInputProps>(function TextInput(
  { label, helperText, error, leftIcon, rightIcon, prefix, suffix, size = 'medium', loading, pulseKey, containerStyle, style, editable, onFocus, onBlur, ...rest },
  ref,
) {
  const theme = useTheme();
  const reduced = useReducedMotion();
  const [focused, setFocused] = useState(false);
  const [pulse] = useState(() => new Animated.Value(0));
  const firstKey = useRef(pulseKey);

  useEffect(() => {
    if (pulseKey === firstKey.current || reduced) return;
    firstKey.current = pulseKey;
    const useNativeDriver = false;
    const anim = Animated.sequence([
      Animated.timing(pulse, { toValue: 1, duration: PULSE_OUT_MS, useNativeDriver }),
      Animated.timing(pulse, { toValue: 0, duration: PULSE_BACK_MS, useNativeDriver }),
    ]);
    anim.start();
    return () => anim.stop();
  }, [pulseKey, reduced, pulse]);

  const restingBorder = error ? theme.color.red[60] : focused ? theme.color.blue[60] : theme.color.gray[20];
  const borderColor = pulse.interpolate({ inputRange: [0, 1], outputRange: [restingBorder, theme.color.blue[30]] });
  const scale = pulse.interpolate({ inputRange: [0, 1], outputRange: [1, PULSE_SCALE] });
  const height = size === 'small' ? 32 : 40;
  const fontSize = size === 'small' ? 'xsmall' : 'small';

  return (
    <View style={[{ gap: 4 }, containerStyle]}>
      {label ? (
        <Text size="xsmall" weight="medium">
          {label}
        </Text>
      ) : null}
      <Animated.View
        style={{
          flexDirection: 'row',
          alignItems: 'center',
          gap: 8,
          height,
          paddingHorizontal: 12,
          borderWidth: 1,
          borderRadius: 8,
          borderColor,
          backgroundColor: editable === false ? theme.color.gray[0] : theme.background,
          transform: [{ scale }],
        }}
      >
        <Animated.View
          pointerEvents="none"
          style={{ position: 'absolute', top: -4, left: -4, right: -4, bottom: -4, borderRadius: 12, backgroundColor: theme.color.blue[10], opacity: pulse, zIndex: -1 }}
        />
        {leftIcon ? <KitIcon name={leftIcon} size="small" intent="secondary" /> : null}
        {prefix ? <Text size={fontSize} intent="secondary">{prefix}</Text> : null}
        <RNTextInput
          ref={ref}
          editable={editable}
          placeholderTextColor={theme.color.gray[50]}
          onFocus={(e) => {
            setFocused(true);
            onFocus?.(e);
          }}
          onBlur={(e) => {
            setFocused(false);
            onBlur?.(e);
          }}
          style={[
            {
              flex: 1,
              minWidth: 0,
              color: theme.text,
              fontFamily: theme.fontFamily.normal,
              fontSize: parseFloat(theme.fontSize[fontSize]),
              lineHeight: parseFloat(lineHeightCss(theme, fontSize, 'medium')),
              outlineStyle: 'none',
            } as object,
            style,
          ]}
          {...rest}
        />
        {suffix ? <Text size={fontSize} intent="secondary">{suffix}</Text> : null}
        {loading ? <ActivityIndicator size={SIZE_MAP.small} color={theme.color.gray[60]} /> : null}
        {rightIcon ? <KitIcon name={rightIcon} size="small" intent="secondary" /> : null}
      </Animated.View>
      {error ? <ErrorText size="xsmall">{error}</ErrorText> : helperText ? <Caption>{helperText}</Caption> : null}
    </View>
  );
});
