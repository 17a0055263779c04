import { useRouter } from 'expo-router';
import { Pressable, StyleSheet, Text, View } from 'react-native';

import { t } from '@/lib/i18n/shim';
import { LOGIN_ROUTE } from '@/lib/routes/constants';

import { isHovered, px, useFrameTheme } from './useFrameTheme';

// The start page for a visitor who is not signed in, in a browser.
export default function WebLandingScreen() {
  const theme = useFrameTheme();
  const router = useRouter();
  return (
    <View style={[styles.root, { backgroundColor: theme.background, padding: px(theme.spacing[8]) }]}>
      <View style={[styles.column, { maxWidth: px(theme.containerWidth.medium), gap: px(theme.spacing[5]) }]}>
        <View style={[styles.brandRow, { gap: px(theme.spacing[3]) }]}>
          <View style={[styles.mark, { backgroundColor: theme.color.purple[60], borderRadius: px(theme.borderRadius.small) }]}>
            <Text style={[styles.markText, { color: theme.white }]}>C</Text>
          </View>
          <Text style={[styles.brand, { color: theme.text, fontSize: px(theme.fontSize.large) }]}>Corvessa</Text>
        </View>
        <Text accessibilityRole="header" style={[styles.headline, { color: theme.text }]}>
          {t('landing.headline', 'Your team and AI. One shared thread.')}
        </Text>
        <Text style={[styles.lead, { color: theme.secondary, fontSize: px(theme.fontSize.medium) }]}>
          {t(
            'landing.lead',
            'A shared AI workspace: people and agents work together in real time, pick the right model for every step, and finish the work right in the conversation.',
          )}
        </Text>
        <Pressable
          accessibilityRole="button"
          onPress={() => router.push(LOGIN_ROUTE)}
          style={(state) => [
            styles.button,
            {
              backgroundColor: isHovered(state) ? theme.color.blue[70] : theme.primary,
              borderRadius: px(theme.borderRadius.small),
              paddingHorizontal: px(theme.spacing[6]),
            },
          ]}
        >
          <Text style={[styles.buttonText, { color: theme.white, fontSize: px(theme.fontSize.medium) }]}>
            {t('landing.signIn', 'Sign in')}
          </Text>
        </Pressable>
      </View>
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center' },
  column: { width: '100%', alignItems: 'flex-start' },
  brandRow: { flexDirection: 'row', alignItems: 'center' },
  mark: { width: 36, height: 36, alignItems: 'center', justifyContent: 'center' },
  markText: { fontWeight: '700', fontSize: 20 },
  brand: { fontWeight: '600' },
  headline: { fontSize: 40, lineHeight: 48, fontWeight: '700' },
  lead: { lineHeight: 24 },
  button: { height: 44, alignItems: 'center', justifyContent: 'center', marginTop: 8 },
  buttonText: { fontWeight: '600' },
});
