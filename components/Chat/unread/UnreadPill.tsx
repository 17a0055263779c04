import React, { useEffect, useState } from 'react';
import { Animated, Easing, Pressable, View, type StyleProp, type ViewStyle } from 'react-native';

import { Loader, Small } from '@/components/kit';
import Icon from '@/components/kit/icons/Icon';
import { Tooltip } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { getShadowCss, px, useReducedMotion, useTheme } from '@/lib/theme';

// The unread pill over the top of a room's message list: how many messages are unread and a way to jump to the
// first of them. It floats in from just above and fades out keeping its last count.

export const UNREAD_PILL_ENTER_MS = 220;
export const UNREAD_PILL_EXIT_MS = 160;
export const UNREAD_PILL_ENTER_OFFSET_PX = 12;

export interface UnreadPillProps {
  visible: boolean;
  count: number;
  /** The count is a lower bound: the boundary lies in a page not loaded yet. */
  lowerBound?: boolean;
  /** A jump is loading older pages: the pill shows a spinner and cannot be pressed. */
  jumping?: boolean;
  onJump(): void;
  onDismiss(): void;
  style?: StyleProp<ViewStyle>;
}

// react-native-web adds `hovered` to the press state.
const isHovered = (state: object) => (state as { hovered?: boolean }).hovered === true;

export function unreadPillLabel(count: number, lowerBound: boolean): string {
  return lowerBound ? t('chat.unread.pillLowerBound', '{{count}}+ unread', { count }) : t('chat.unread.pill', '{{count}} unread', { count });
}

export function UnreadPill({ visible, count, lowerBound = false, jumping = false, onJump, onDismiss, style }: UnreadPillProps) {
  const theme = useTheme();
  const reducedMotion = useReducedMotion();
  const [progress] = useState(() => new Animated.Value(0));
  const [mounted, setMounted] = useState(visible);
  if (visible && !mounted) setMounted(true);
  // What the pill showed last: it keeps showing it while it fades out.
  const [last, setLast] = useState({ count, lowerBound });
  if (visible && (last.count !== count || last.lowerBound !== lowerBound)) setLast({ count, lowerBound });
  const shown = visible ? { count, lowerBound } : last;

  useEffect(() => {
    const animation = Animated.timing(progress, {
      toValue: visible ? 1 : 0,
      duration: reducedMotion ? 0 : visible ? UNREAD_PILL_ENTER_MS : UNREAD_PILL_EXIT_MS,
      easing: visible ? Easing.out(Easing.cubic) : Easing.in(Easing.cubic),
      useNativeDriver: false,
    });
    animation.start(({ finished }) => {
      if (finished && !visible) setMounted(false);
    });
    return () => animation.stop();
  }, [visible, progress, reducedMotion]);

  if (!mounted) return null;
  const label = unreadPillLabel(shown.count, shown.lowerBound);
  const hint = t('chat.unread.jumpHint', 'Jump to unread messages');
  const translateY = progress.interpolate({ inputRange: [0, 1], outputRange: [-UNREAD_PILL_ENTER_OFFSET_PX, 0] });
  const foreground = theme.text;
  return (
    <Animated.View
      testID="unread-pill"
      pointerEvents={visible ? 'box-none' : 'none'}
      style={[
        {
          position: 'absolute',
          top: px(theme.spacing[3]),
          alignSelf: 'center',
          zIndex: 2,
          opacity: progress,
          transform: [{ translateY }],
        },
        style,
      ]}
    >
      <View
        style={[
          {
            flexDirection: 'row',
            alignItems: 'center',
            borderRadius: 999,
            borderWidth: px(theme.borderWidth.thin),
            borderColor: theme.border.subtle,
            backgroundColor: theme.panel.overlay,
            overflow: 'hidden',
          },
          getShadowCss(theme, 'medium') as ViewStyle,
        ]}
      >
        <Tooltip content={hint} position="bottom">
          <Pressable
            testID="unread-pill-jump"
            accessibilityRole="button"
            accessibilityLabel={label}
            accessibilityHint={hint}
            accessibilityState={{ disabled: jumping, busy: jumping }}
            disabled={jumping}
            onPress={onJump}
            style={(state) => ({
              flexDirection: 'row',
              alignItems: 'center',
              gap: px(theme.spacing[2]),
              paddingLeft: px(theme.spacing[4]),
              paddingRight: px(theme.spacing[2]),
              paddingVertical: px(theme.spacing[2]),
              backgroundColor: isHovered(state) && !jumping ? theme.activeHover : 'transparent',
            })}
          >
            {jumping ? <Loader size="xsmall" centered={false} /> : <Icon name="arrow-up" size="small" color={foreground} />}
            <Small weight="medium" color={foreground}>
              {label}
            </Small>
          </Pressable>
        </Tooltip>
        <Pressable
          testID="unread-pill-dismiss"
          accessibilityRole="button"
          accessibilityLabel={t('chat.unread.dismiss', 'Dismiss')}
          onPress={onDismiss}
          style={(state) => ({
            paddingLeft: px(theme.spacing[2]),
            paddingRight: px(theme.spacing[3]),
            paddingVertical: px(theme.spacing[2]),
            backgroundColor: isHovered(state) ? theme.activeHover : 'transparent',
          })}
        >
          <Icon name="x" size="small" color={theme.secondary} />
        </Pressable>
      </View>
    </Animated.View>
  );
}
