import React, { useCallback, useEffect, useState } from 'react';
import { Animated, Platform, Pressable, View, type LayoutChangeEvent } from 'react-native';
import { proxy, useSnapshot } from 'valtio';
import KitIcon from '@/components/kit/icons/Icon';
import { useConnectivity, type ConnectivityStatus } from '@/lib/connectivity';
import { t } from '@/lib/i18n';
import { useScreenSm, getShadowCss, INTENT_COLORS, px, useTheme } from '@/lib/theme';
import { Body, Text } from '@/components/kit';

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
  const [state, setState] = useState<{ status: ConnectivityStatus; content: PopupContent | null; dismissed: boolean }>(() => ({
    status,
    content: status === 'online' ? null : status,
    dismissed: false,
  }));

  // Any change of status clears the dismissal; "Back online." follows only a problem that was on screen.
  if (state.status !== status) {
    const wasShowing = state.content !== null && state.content !== 'restored' && !state.dismissed;
    setState({ status, content: status === 'online' ? (wasShowing ? 'restored' : null) : status, dismissed: false });
  }

  const restoring = state.content === 'restored';
  useEffect(() => {
    if (!restoring) return;
    const timer = setTimeout(() => setState((s) => (s.content === 'restored' ? { ...s, content: null } : s)), RESTORED_MS);
    return () => clearTimeout(timer);
  }, [restoring]);

  const close = useCallback(
    () => setState((s) => (s.content === 'restored' ? { ...s, content: null } : { ...s, dismissed: true })),
    [],
  );
  return { content: state.dismissed ? null : state.content, close };
}

// The bottom-left corner is shared with the optional-update pop-up, which stacks above this one: the height this
// pop-up takes while it is drawn (0 while it is not) is published for it.
const corner = proxy({ height: 0 });

function publishCornerHeight(height: number) {
  corner.height = height;
}

/**
 * Where the bottom-left pop-ups sit on wide screens: beside the navigation rail rather than on it, so the rail's
 * help and profile buttons at the bottom stay in reach while a pop-up shows.
 */
export function cornerPopupOffset(theme: ReturnType<typeof useTheme>): { left: number; bottom: number } {
  const edge = px(theme.spacing[4]);
  return { left: px(theme.layout.navRailWidth) + edge, bottom: edge };
}

/** The height the network pop-up takes in the bottom-left corner, 0 while it is not drawn. */
export function useNetworkPopupHeight(): number {
  return useSnapshot(corner, { sync: true }).height;
}

/** Wide screens: a pop-up in the bottom-left corner. */
export function NetworkStatusPopup() {
  const theme = useTheme();
  const small = useScreenSm();
  const status = useConnectivity();
  const { content, close } = usePopupContent(status);
  // The last content stays drawn while the pop-up slides out.
  const [lastShown, setLastShown] = useState<PopupContent | null>(content);
  const [hidden, setHidden] = useState(!content);
  if (content && content !== lastShown) setLastShown(content);
  if (content && hidden) setHidden(false);
  const [slide] = useState(() => new Animated.Value(content ? 1 : 0));

  useEffect(() => {
    const anim = Animated.timing(slide, { toValue: content ? 1 : 0, duration: POPUP_SLIDE_MS, useNativeDriver: Platform.OS !== 'web' });
    anim.start(({ finished }) => {
      if (finished && !content) setHidden(true);
    });
    return () => anim.stop();
  }, [content, slide]);

  const rendered = hidden ? null : lastShown;
  const drawn = !small && rendered !== null;
  useEffect(() => {
    if (!drawn) publishCornerHeight(0);
    return () => publishCornerHeight(0);
  }, [drawn]);
  const onLayout = useCallback((event: LayoutChangeEvent) => publishCornerHeight(event.nativeEvent.layout.height), []);

  if (!drawn) return null;
  const shown = content ?? rendered;
  const description = descriptionFor(shown);
  const icon = shown === 'offline' ? 'wifi-off' : shown === 'poor' ? 'wifi' : 'check-circle';
  const intent = shown === 'restored' ? 'success' : shown === 'offline' ? 'error' : 'warning';
  const translateY = slide.interpolate({ inputRange: [0, 1], outputRange: [24, 0] });

  return (
    <Animated.View
      accessibilityRole="alert"
      {...liveRegion}
      onLayout={onLayout}
      style={[
        {
          position: Platform.OS === 'web' ? ('fixed' as 'absolute') : 'absolute',
          ...cornerPopupOffset(theme),
          width: px(theme.containerWidth.small),
          maxWidth: Platform.OS === 'web' ? (`calc(100vw - ${cornerPopupOffset(theme).left + px(theme.spacing[4])}px)` as unknown as number) : '100%',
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
      <KitIcon name={icon} size="large" intent={intent} />
      <View style={{ flex: 1, gap: 4 }}>
        <Text size="small" weight="semibold">
          {titleFor(shown)}
        </Text>
        {description ? <Body intent="secondary">{description}</Body> : null}
      </View>
      <Pressable accessibilityRole="button" accessibilityLabel={t(`${K}.close`, 'Close')} onPress={close} hitSlop={8}>
        <KitIcon name="x" size="small" intent="secondary" />
      </Pressable>
    </Animated.View>
  );
}
