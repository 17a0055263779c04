import { ActivityIndicator, StyleSheet, View } from 'react-native';

import { t } from '@/lib/i18n';

import { useFrameTheme } from './useFrameTheme';

export function FullScreenSpinner() {
  const theme = useFrameTheme();
  return (
    <View style={[styles.root, { backgroundColor: theme.background }]}>
      <ActivityIndicator size="large" color={theme.primary} accessibilityLabel={t('common.loading', 'Loading')} />
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center' },
});
