import React, { useEffect, useState } from 'react';
import { ActivityIndicator, Animated, Easing, Platform, View, type LayoutChangeEvent, type StyleProp, type ViewStyle } from 'react-native';
import { getIntentColor, type EIntent, useTheme } from '@/lib/theme';
import { Caption } from './Text';

export const SIZE_MAP = { xxsmall: 8, xsmall: 12, small: 16, medium: 24, large: 32, xlarge: 36, xxlarge: 40 } as const;
export type LoaderSize = keyof typeof SIZE_MAP;
export const BAR_LOADER_PERIOD_MS = 1500;

export interface LoaderProps {
  variant?: 'spinner' | 'bar';
  size?: LoaderSize;
  intent?: EIntent;
  centered?: boolean;
  message?: string;
  style?: StyleProp<ViewStyle>;
}

function BarLoader({ color }: { color: string }) {
  const theme = useTheme();
  const [width, setWidth] = useState(0);
  const [progress] = useState(() => new Animated.Value(0));
  useEffect(() => {
    const loop = Animated.loop(
      Animated.timing(progress, {
        toValue: 1,
        duration: BAR_LOADER_PERIOD_MS,
        easing: Easing.linear,
        useNativeDriver: Platform.OS !== 'web',
      }),
    );
    loop.start();
    return () => loop.stop();
  }, [progress]);
  const translateX = progress.interpolate({ inputRange: [0, 1], outputRange: [-0.3 * width, width] });
  return (
    <View
      accessibilityRole="progressbar"
      onLayout={(e: LayoutChangeEvent) => setWidth(e.nativeEvent.layout.width)}
      style={{ height: 4, width: '100%', overflow: 'hidden', backgroundColor: theme.color.gray[10], borderRadius: 4 }}
    >
      <Animated.View style={{ height: 4, width: '30%', backgroundColor: color, borderRadius: 4, transform: [{ translateX }] }} />
    </View>
  );
}

/** A spinner or a sliding bar in the intent's colour, centred by default, with an optional message. */
export function LoaderComponent({ variant = 'spinner', size = 'medium', intent = 'primary', centered = true, message, style }: LoaderProps) {
  const theme = useTheme();
  const color = getIntentColor(theme, intent);
  const content =
    variant === 'bar' ? <BarLoader color={color} /> : <ActivityIndicator size={SIZE_MAP[size]} color={color} />;
  return (
    <View
      style={[
        centered ? { flexGrow: 1, alignItems: 'center', justifyContent: 'center' } : null,
        variant === 'bar' ? { width: '100%' } : null,
        style,
      ]}
    >
      {content}
      {message ? (
        <Caption center style={{ marginTop: 8 }}>
          {message}
        </Caption>
      ) : null}
    </View>
  );
}

export default LoaderComponent;
