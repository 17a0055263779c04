import React, { useEffect, useRef, useState } from 'react';
import { Animated, Image, View, type StyleProp, type ViewStyle } from 'react-native';

import { Icon } from './icons';
import { Text } from './Text';
import { useTheme } from '@/lib/theme';

import { AVATAR_RETRY_DELAYS_MS, AVATAR_SIZE_MAP, getColorFromName, getInitials, presenceDotSize, type AvatarSize } from './avatarUtils';

export interface UserAvatarProps {
  name?: string | null;
  /** A full URL: callers resolve service paths first (resolveAvatarUri in lib/api). */
  picture?: string | null;
  size?: AvatarSize;
  color?: string;
  showAvailability?: boolean;
  online?: boolean;
  style?: StyleProp<ViewStyle>;
}

// Failed pictures are remembered for the page's life, so lists do not refetch them on every render.
const failedForGood = new Set<string>();

function usePicture(uri: string | undefined) {
  // State belongs to one picture: a new uri starts from its first attempt.
  const [state, setState] = useState({ uri, attempt: 0, failed: false });
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const current = state.uri === uri ? state : { uri, attempt: 0, failed: false };
  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [uri],
  );
  const onError = () => {
    if (!uri) return;
    const { attempt } = current;
    setState({ uri, attempt, failed: true });
    if (attempt >= AVATAR_RETRY_DELAYS_MS.length) {
      failedForGood.add(uri);
      return;
    }
    timer.current = setTimeout(() => setState({ uri, attempt: attempt + 1, failed: false }), AVATAR_RETRY_DELAYS_MS[attempt]);
  };
  return { attempt: current.attempt, failed: current.failed || (!!uri && failedForGood.has(uri)), onError };
}

export function UserAvatar({ name, picture, size = 'small', color, showAvailability, online, style }: UserAvatarProps) {
  const theme = useTheme();
  const diameter = AVATAR_SIZE_MAP[size];
  const uri = picture || undefined;
  const { attempt, failed, onError } = usePicture(uri);
  const [fade] = useState(() => new Animated.Value(0));
  const background = color ?? getColorFromName(name ?? '', theme.colorScheme);
  const dot = presenceDotSize(size);

  return (
    <View style={[{ width: diameter, height: diameter }, style]} accessibilityLabel={name ?? undefined}>
      <View
        style={{
          width: diameter,
          height: diameter,
          borderRadius: diameter / 2,
          backgroundColor: background,
          alignItems: 'center',
          justifyContent: 'center',
          overflow: 'hidden',
        }}
      >
        {name ? (
          <Text weight="bold" color={theme.white} style={{ fontSize: diameter * 0.4, lineHeight: diameter * 0.5 }} selectable={false}>
            {getInitials(name)}
          </Text>
        ) : (
          <Icon name="user" pixelSize={diameter * 0.5} color={theme.white} />
        )}
        {uri && !failed ? (
          <Animated.View style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, opacity: fade }}>
            <Image
              key={attempt}
              source={{ uri }}
              style={{ width: diameter, height: diameter }}
              onLoad={() => Animated.timing(fade, { toValue: 1, duration: 150, useNativeDriver: false }).start()}
              onError={onError}
            />
          </Animated.View>
        ) : null}
      </View>
      {showAvailability ? (
        <View
          testID="presence-dot"
          style={{
            position: 'absolute',
            right: -1,
            bottom: -1,
            width: dot,
            height: dot,
            borderRadius: dot / 2,
            borderWidth: 2,
            borderColor: online ? theme.background : theme.color.gray[50],
            backgroundColor: online ? theme.indicator : theme.background,
          }}
        />
      ) : null}
    </View>
  );
}

export function CorvessaAvatar({ size = 'small', color, style }: { size?: AvatarSize; color?: string; style?: StyleProp<ViewStyle> }) {
  const theme = useTheme();
  const diameter = AVATAR_SIZE_MAP[size];
  return (
    <View
      style={[
        { width: diameter, height: diameter, borderRadius: diameter / 2, backgroundColor: color ?? theme.color.purple[60], alignItems: 'center', justifyContent: 'center' },
        style,
      ]}
    >
      <Icon name="quenmarsh" pixelSize={diameter * 0.6} color={theme.white} />
    </View>
  );
}
