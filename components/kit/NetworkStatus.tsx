import React, { useEffect, useRef, useState } from 'react';
import { Animated, Platform, Pressable, View } from 'react-native';
import Icon from '@/components/icons/Icon';
import { useConnectivity, type ConnectivityStatus } from '@/lib/connectivity';
import { t } from '@/lib/i18n';
import { useScreenSm } from '@/lib/theme/breakpoints';
import { getShadowCss } from '@/lib/theme/css';
import { INTENT_COLORS } from '@/lib/theme/intents';
import { px } from '@/lib/theme/tokens';
import { useTheme } from '@/lib/theme/useTheme';
import { Body, Text } from './Text';

export const RESTORED_MS = 3000;
export const POPUP_SLIDE_MS = 250;

const K = 'components.networkStatusBanner';

function titleFor(status: ConnectivityStatus | 'restored'): string {
  if (status === 'offline') return t(`${K}.offlineTitle`, 'No connection.');
  if (status === 'poor') return t(`${K}.poorTitle`, 'Slow connection.');
  return t(`${K}.restoredTitle`, 'Back online.');
}

function descriptionFor(status: ConnectivityStatus | 'restored'): string | null {
  if (status === 'offline') return t(`${K}.offlineDescription`, "Showing saved content. You can make changes when you're back online.");
  if (status === 'poor') return t(`${K}.poorDescription`, 'Showing saved content. You can make changes when the connection improves.');
  return null;
}

const liveRegion = Platform.OS === 'web' ? ({ 'aria-live': 'polite' } as object) : { accessibilityLiveRegion: 'polite' as const };

/** Small screens: a full-width line above the content while the connection is not online. */
export function NetworkStatusBar() {
  const theme = useTheme();
  const small = useScreenSm();
  const status = useConnectivity();
  if (!small || status === 'online') return null;
  const pair = INTENT_COLORS(theme)[status === 'offline' ? 'error' : 'warning'];
  return (
    <View
      accessibilityRole="alert"
      {...liveRegion}
      style={{ width: '100%', paddingVertical: 6, paddingHorizontal: 12, backgroundColor: pair.background }}
    >
      <Text size="xsmall" weight="medium" center color={pair.color}>
        {titleFor(status)}
      </Text>
    </View>
  );
}

type PopupContent = ConnectivityStatus | 'restored';

/** The pop-up's visible content: the current problem, or "Back online." for a while after one ends. */
export function usePopupContent(status: ConnectivityStatus) {
  const [content, setContent] = useState<PopupContent | null>(status === 'online' ? null : status);
  const [dismissed, setDismissed] = useState<ConnectivityStatus | null>(null);
  const prev = useRef(status);
  const contentRef = useRef(content);
  contentRef.current = content;
  const dismissedRef = useRef(dismissed);
  dismissedRef.current = dismissed;

  useEffect(() => {
    const previous = prev.current;
    if (previous === status) return;
    const shown = contentRef.current;
    // "Back online." follows only a problem that was on screen, not one the user dismissed.
    const wasShowing = shown !== null && shown !== 'restored' && dismissedRef.current !== previous;
    prev.current = status;
    setDismissed(null);
    if (status === 'online') setContent(wasShowing ? 'restored' : null);
    else setContent(status);
  }, [status]);

  useEffect(() => {
    if (content !== 'restored') return;
    const timer = setTimeout(() => setContent(null), RESTORED_MS);
    return () => clearTimeout(timer);
  }, [content]);

  const visible = content === 'restored' ? content : dismissed === status ? null : content;
  const close = () => {
    if (content === 'restored') setContent(null);
    else setDismissed(status);
  };
  return { content: visible, close };
}

/** Wide screens: a pop-up in the bottom-left corner. */
export function NetworkStatusPopup() {
  const theme = useTheme();
  const small = useScreenSm();
  const status = useConnectivity();
  const { content, close } = usePopupContent(status);
  const [rendered, setRendered] = useState<PopupContent | null>(content);
  const slide = useRef(new Animated.Value(content ? 1 : 0)).current;

  useEffect(() => {
    if (content) setRendered(content);
    const anim = Animated.timing(slide, { toValue: content ? 1 : 0, duration: POPUP_SLIDE_MS, useNativeDriver: Platform.OS !== 'web' });
    anim.start(({ finished }) => {
      if (finished && !content) setRendered(null);
    });
    return () => anim.stop();
  }, [content, slide]);

  if (small || !rendered) return null;
  const shown = content ?? rendered;
  const description = descriptionFor(shown);
  const icon = shown === 'offline' ? 'wifi-off' : shown === 'poor' ? 'wifi' : 'check-circle';
  const intent = shown === 'restored' ? 'success' : shown === 'offline' ? 'error' : 'warning';
  const translateY = slide.interpolate({ inputRange: [0, 1], outputRange: [24, 0] });

  return (
    <Animated.View
      accessibilityRole="alert"
      {...liveRegion}
      style={[
        {
          position: Platform.OS === 'web' ? ('fixed' as 'absolute') : 'absolute',
          left: 16,
          bottom: 16,
          width: px(theme.containerWidth.small),
          maxWidth: '100%',
          zIndex: theme.zIndex.dropdown + 1,
          flexDirection: 'row',
          alignItems: 'flex-start',
          gap: 12,
          padding: 16,
          borderRadius: px(theme.borderRadius.medium),
          borderWidth: 1,
          borderColor: theme.border.subtle,
          backgroundColor: theme.panel.overlay,
          opacity: slide,
          transform: [{ translateY }],
        },
        getShadowCss(theme, 'high'),
      ]}
    >
      <Icon name={icon} size="large" intent={intent} />
      <View style={{ flex: 1, gap: 4 }}>
        <Text size="small" weight="semibold">
          {titleFor(shown)}
        </Text>
        {description ? <Body intent="secondary">{description}</Body> : null}
      </View>
      <Pressable accessibilityRole="button" accessibilityLabel={t(`${K}.close`, 'Close')} onPress={close} hitSlop={8}>
        <Icon name="x" size="small" intent="secondary" />
      </Pressable>
    </Animated.View>
  );
}
