import React, { useEffect, useState } from 'react';
import { Animated, Easing, View } from 'react-native';

import { t } from '@/lib/i18n';
import { space, useReducedMotion, useTheme } from '@/lib/theme';

// Three dots rising in turn: an answer is on its way.

const DOT_PX = 6;
const CYCLE_MS = 1200;

export function DotsWave({ tone = 'grey', testID }: { tone?: 'grey' | 'purple'; testID?: string }) {
  const theme = useTheme();
  const reduced = useReducedMotion();
  const [phase] = useState(() => new Animated.Value(0));
  useEffect(() => {
    if (reduced) return;
    const loop = Animated.loop(Animated.timing(phase, { toValue: 1, duration: CYCLE_MS, easing: Easing.linear, useNativeDriver: false }));
    loop.start();
    return () => loop.stop();
  }, [phase, reduced]);
  const colour = tone === 'purple' ? theme.color.purple[60] : theme.color.gray[50];
  return (
    <View
      testID={testID}
      accessibilityRole="progressbar"
      accessibilityLabel={t('chat.message.working', 'Working')}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), height: space(5) }}
    >
      {[0, 1, 2].map((i) => {
        const start = i / 6;
        const translateY = reduced
          ? 0
          : phase.interpolate({ inputRange: [0, start, start + 0.15, start + 0.3, 1], outputRange: [0, 0, -3, 0, 0], extrapolate: 'clamp' });
        return <Animated.View key={i} style={{ width: DOT_PX, height: DOT_PX, borderRadius: DOT_PX / 2, backgroundColor: colour, transform: [{ translateY }] }} />;
      })}
    </View>
  );
}
