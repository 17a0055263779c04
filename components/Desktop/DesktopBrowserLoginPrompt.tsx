import React from 'react';
import { Modal, StyleSheet, View } from 'react-native';
import { useSnapshot } from 'valtio';

import { SButton, Body, Title } from '@/components/kit';
import { cancelDesktopLogin, desktopLoginState } from '@/lib/desktop-flows';
import { t } from '@/lib/i18n';
import { useTheme, px, sharedTokens, space } from '@/lib/theme';

// Shown by the desktop app while the user signs in in the system browser; closing it cancels the sign-in.
export function DesktopBrowserLoginPrompt() {
  const { pending } = useSnapshot(desktopLoginState, { sync: true });
  const theme = useTheme();
  if (!pending) return null;
  return (
    <Modal transparent visible onRequestClose={cancelDesktopLogin} animationType="fade">
      <View style={[styles.backdrop, { backgroundColor: theme.backdrop }]} testID="desktop-login-prompt">
        <View style={[styles.card, { backgroundColor: theme.panel.overlay, borderColor: theme.border.subtle }]} role="dialog" aria-modal>
          <Title>{t('components.desktopLogin.title', 'Continue sign-in in your browser')}</Title>
          <Body intent="secondary">{t('components.desktopLogin.body', 'Corvessa will open when you finish signing in.')}</Body>
          <View style={styles.footer}>
            <SButton label={t('components.desktopLogin.cancel', 'Cancel sign-in')} variant="outline" onPress={cancelDesktopLogin} />
          </View>
        </View>
      </View>
    </Modal>
  );
}

const styles = StyleSheet.create({
  backdrop: { flex: 1, alignItems: 'center', justifyContent: 'center', padding: space(6) },
  card: {
    width: '100%',
    maxWidth: px(sharedTokens.containerWidth.compact),
    borderRadius: px(sharedTokens.borderRadius.large),
    borderWidth: px(sharedTokens.borderWidth.thin),
    padding: space(6),
    gap: space(4),
  },
  footer: { flexDirection: 'row', justifyContent: 'flex-end' },
});
