import React, { useEffect, useState } from 'react';
import { Animated, Platform, View, type ViewStyle } from 'react-native';

import { Caption, Small, Text } from '@/components/kit';
import { consumeSwitchToast, SWITCH_TOAST_DELAY_MS, type AccountSwitchToast as SwitchToast } from '@/lib/accounts/switchToast';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity/AuthContext';
import { useTheme } from '@/lib/theme/useTheme';

import { UserAvatar } from './Avatar';

export const SWITCH_TOAST_VISIBLE_MS = 4000;

/** After a switch, the first screen of the new account says whose it is. */
export function AccountSwitchToast() {
  const theme = useTheme();
  const { activeAccountId } = useAuthContext();
  const [toast, setToast] = useState<SwitchToast | null>(null);
  const [opacity] = useState(() => new Animated.Value(0));

  useEffect(() => {
    const saved = consumeSwitchToast(activeAccountId);
    if (!saved) return;
    const show = setTimeout(() => {
      setToast(saved);
      Animated.timing(opacity, { toValue: 1, duration: 150, useNativeDriver: false }).start();
    }, SWITCH_TOAST_DELAY_MS);
    const hide = setTimeout(() => setToast(null), SWITCH_TOAST_DELAY_MS + SWITCH_TOAST_VISIBLE_MS);
    return () => {
      clearTimeout(show);
      clearTimeout(hide);
    };
  }, [activeAccountId, opacity]);

  if (!toast) return null;
  return (
    <Animated.View
      role="status"
      style={[
        {
          position: Platform.OS === 'web' ? 'fixed' : 'absolute',
          top: 16,
          right: 16,
          zIndex: theme.zIndex.toast,
          opacity,
          flexDirection: 'row',
          alignItems: 'center',
          gap: 10,
          padding: 12,
          borderRadius: 12,
          backgroundColor: theme.background,
          borderWidth: 1,
          borderColor: theme.border.subtle,
          boxShadow: '0 8px 24px rgba(0, 0, 0, 0.14)',
        } as ViewStyle,
      ]}
    >
      <UserAvatar size="small" name={toast.name} picture={toast.picture} />
      <View style={{ gap: 2 }}>
        <Caption>{t('profile:loggedInto', 'Logged into')}</Caption>
        <Text weight="semibold">{toast.name}</Text>
        {toast.email ? <Small intent="secondary">{toast.email}</Small> : null}
      </View>
    </Animated.View>
  );
}
