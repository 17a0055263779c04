import { useRouter } from 'expo-router';
import { StyleSheet, Text, View } from 'react-native';

import { SButton } from '@/components/kit/Button';

import { t } from '@/lib/i18n';
import { FONT_FAMILY, space } from '@/lib/theme';
import { NOT_FOUND_HOME_ROUTE } from '@/lib/routes';

import { PageTitle } from './PageTitle';
import { px, useFrameTheme } from './useFrameTheme';

export function NotFoundScreen() {
  const theme = useFrameTheme();
  const router = useRouter();
  const title = t('notFound.title', "This screen doesn't exist.");
  return (
    <View style={[styles.root, { backgroundColor: theme.background, gap: px(theme.spacing[6]) }]}>
      <PageTitle name={title} />
      <Text accessibilityRole="header" style={[styles.heading, { color: theme.text, fontSize: px(theme.fontSize.xxlarge) }]}>
        {title}
      </Text>
      <View>
        <SButton
          intent="primary"
          size="medium"
          label={t('notFound.returnHome', 'Return to home')}
          onPress={() => router.replace(NOT_FOUND_HOME_ROUTE)}
        />
      </View>
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center', padding: space(6) },
  heading: { fontFamily: FONT_FAMILY.sans, fontWeight: '600', textAlign: 'center' },
});
