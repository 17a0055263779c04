import { useRouter } from 'expo-router';
import { StyleSheet, Text, View } from 'react-native';

import { SButton } from '@/components/kit/Button';

import { t } from '@/lib/i18n/shim';
import { FONT_FAMILY, lineHeightPx, sharedTokens } from '@/lib/theme/tokens';
import { LOGIN_ROUTE } from '@/lib/routes/constants';

import { px, useFrameTheme } from './useFrameTheme';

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
            'landing.summary',
            'A shared AI workspace: people and agents work together in real time, pick the right model for every step, and finish the work right in the conversation.',
          )}
        </Text>
        <View style={{ marginTop: px(theme.spacing[2]) }}>
          <SButton intent="primary" size="medium" label={t('landing.signIn', 'Sign in')} onPress={() => router.push(LOGIN_ROUTE)} />
        </View>
      </View>
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center' },
  column: { width: '100%', alignItems: 'flex-start' },
  brandRow: { flexDirection: 'row', alignItems: 'center' },
  mark: { width: px(sharedTokens.layout.iconBox), height: px(sharedTokens.layout.iconBox), alignItems: 'center', justifyContent: 'center' },
  markText: { fontFamily: FONT_FAMILY.sans, fontWeight: '700', fontSize: px(sharedTokens.fontSize.xlarge) },
  brand: { fontFamily: FONT_FAMILY.sans, fontWeight: '600' },
  headline: { fontFamily: FONT_FAMILY.sans, fontSize: px(sharedTokens.fontSize.display), lineHeight: lineHeightPx('display', 'large'), fontWeight: '700' },
  lead: { fontFamily: FONT_FAMILY.sans, lineHeight: lineHeightPx('medium', 'mediumParagraph') },
});
