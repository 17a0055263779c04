import React, { useCallback, useEffect, useState, useSyncExternalStore } from 'react';
import { Animated, Platform, Pressable, View, type ViewStyle } from 'react-native';

import KitIcon from './icons/Icon';
import type { IconName } from './icons/IconContent';
import { UserAvatar } from './Avatar';
import { t } from '@/lib/i18n';
import { useReducedMotion, useScreenSm, getShadowCss, ICON_COLORS, useTheme, px, type Theme } from '@/lib/theme';

import { SButton } from './Button';
import { Body, Caption, Small, Text } from './Text';
import { toastStore, type Toast, type ToastType } from './toastStore';

export const TOAST_ENTER_MS = 180;

const DEFAULT_ICON: Record<ToastType, IconName | null> = {
  error: 'x-circle',
  warning: 'warning',
  success: 'check-circle',
  information: 'info',
  accountSwitch: null,
};

function iconColor(theme: Theme, type: ToastType): string {
  const colors = ICON_COLORS(theme);
  if (type === 'error') return colors.error;
  if (type === 'warning') return colors.warning;
  if (type === 'success') return colors.success;
  return colors.info;
}

const EMPTY: Toast[] = [];

/** The surface of toasts and other notices that float over the page: overlay panel, thin border, high shadow. */
export function floatingCardStyle(theme: Theme): ViewStyle[] {
  return [
    {
      flexDirection: 'row',
      gap: px(theme.spacing[3]),
      paddingVertical: px(theme.spacing[3]),
      borderRadius: px(theme.borderRadius.medium),
      borderWidth: px(theme.borderWidth.thin),
      borderColor: theme.border.subtle,
      backgroundColor: theme.panel.overlay,
      pointerEvents: 'auto',
    } as ViewStyle,
    getShadowCss(theme, 'high') as ViewStyle,
  ];
}

/** The toasts on screen, newest last. */
export function useToasts(): Toast[] {
  return useSyncExternalStore(toastStore.subscribe, toastStore.list, () => EMPTY);
}

// Web-only DOM handlers: react-native-web forwards them to the element.
function domHandlers(toast: Toast): object {
  if (Platform.OS !== 'web') return {};
  return {
    onMouseEnter: () => toastStore.pause(toast.id),
    onMouseLeave: () => toastStore.resume(toast.id),
    onFocus: () => toastStore.pause(toast.id),
    onBlur: (e: { currentTarget: Element; relatedTarget: Element | null }) => {
      if (!e.relatedTarget || !e.currentTarget.contains(e.relatedTarget)) toastStore.resume(toast.id);
    },
    onKeyDown: (e: { key: string; stopPropagation: () => void }) => {
      if (e.key !== 'Escape') return;
      e.stopPropagation();
      toastStore.hide(toast.id);
    },
  };
}

function AccountLines({ toast }: { toast: Toast }) {
  const account = toast.account;
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 12, flex: 1, minWidth: 0 }}>
      <UserAvatar size="medium" name={account?.name} picture={account?.picture} />
      <View style={{ flex: 1, minWidth: 0, gap: 2 }}>
        <Caption numberOfLines={2}>{toast.title ?? t('profile:loggedInto', 'Logged into')}</Caption>
        {account?.name ? (
          <Text weight="semibold" ellipsis>
            {account.name}
          </Text>
        ) : null}
        {account?.email ? (
          <Small intent="secondary" ellipsis>
            {account.email}
          </Small>
        ) : null}
      </View>
    </View>
  );
}

function ToastCard({ toast }: { toast: Toast }) {
  const theme = useTheme();
  const reduced = useReducedMotion();
  const [enter] = useState(() => new Animated.Value(reduced ? 1 : 0));

  useEffect(() => {
    if (reduced) {
      enter.setValue(1);
      return;
    }
    const anim = Animated.timing(enter, { toValue: 1, duration: TOAST_ENTER_MS, useNativeDriver: Platform.OS !== 'web' });
    anim.start();
    return () => anim.stop();
  }, [enter, reduced]);

  const close = useCallback(() => toastStore.hide(toast.id), [toast.id]);
  const runAction = useCallback(() => {
    toast.action?.onPress();
    if (!toast.action?.keepOpen) toastStore.hide(toast.id);
  }, [toast]);

  const urgent = toast.type === 'error' || toast.type === 'warning';
  const icon = toast.icon === undefined ? DEFAULT_ICON[toast.type] : toast.icon;
  const translateY = enter.interpolate({ inputRange: [0, 1], outputRange: [-8, 0] });

  return (
    <Animated.View
      role={urgent ? 'alert' : 'status'}
      aria-atomic
      {...({ dataSet: { toastId: toast.id, toastType: toast.type } } as object)}
      {...domHandlers(toast)}
      style={[
        ...floatingCardStyle(theme),
        {
          width: '100%',
          alignItems: toast.type === 'accountSwitch' ? 'center' : 'flex-start',
          paddingLeft: px(theme.spacing[4]),
          paddingRight: px(theme.spacing[3]),
          opacity: enter,
          transform: [{ translateY }],
        },
      ]}
    >
      {toast.type === 'accountSwitch' ? (
        <AccountLines toast={toast} />
      ) : (
        <>
          {icon ? (
            <View style={{ paddingTop: 1 }}>
              <KitIcon name={icon} size="medium" color={iconColor(theme, toast.type)} />
            </View>
          ) : null}
          <View style={{ flex: 1, minWidth: 0, gap: 4 }}>
            {toast.title ? (
              <Text size="small" weight="semibold">
                {toast.title}
              </Text>
            ) : null}
            {toast.message ? <Body intent="secondary">{toast.message}</Body> : null}
            {toast.action ? (
              <View style={{ flexDirection: 'row', marginTop: 4 }}>
                <SButton size="xsmall" variant="outline" intent="primary" label={toast.action.label} onPress={runAction} />
              </View>
            ) : null}
          </View>
        </>
      )}
      <Pressable
        accessibilityRole="button"
        accessibilityLabel={t('components.toast.close', 'Close')}
        onPress={close}
        hitSlop={8}
        style={({ hovered, pressed }: { hovered?: boolean; pressed: boolean }) => ({
          width: 24,
          height: 24,
          alignItems: 'center',
          justifyContent: 'center',
          borderRadius: px(theme.borderRadius.xsmall),
          backgroundColor: pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
        })}
      >
        <KitIcon name="x" size="small" intent="secondary" />
      </Pressable>
    </Animated.View>
  );
}

/** Where the toasts appear: top right on wide screens, across the top on small ones; newest first. */
export function ToastHost() {
  const theme = useTheme();
  const small = useScreenSm();
  const toasts = useToasts();
  if (toasts.length === 0) return null;
  const edge = px(theme.spacing[small ? 2 : 4]);
  const placement: ViewStyle = small
    ? { top: edge, left: edge, right: edge, alignItems: 'stretch' }
    : { top: edge, right: edge, width: px(theme.containerWidth.small), maxWidth: `calc(100vw - ${2 * edge}px)` as unknown as number };
  return (
    <View
      role="region"
      aria-label={t('components.toast.region', 'Notifications')}
      testID="toast-host"
      style={[
        {
          position: Platform.OS === 'web' ? ('fixed' as 'absolute') : 'absolute',
          zIndex: theme.zIndex.toast,
          flexDirection: 'column',
          gap: px(theme.spacing[2]),
          pointerEvents: 'box-none',
        } as ViewStyle,
        placement,
      ]}
    >
      {toasts
        .slice()
        .reverse()
        .map((toast) => (
          <ToastCard key={toast.id} toast={toast} />
        ))}
    </View>
  );
}
