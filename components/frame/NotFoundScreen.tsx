import { useRouter } from 'expo-router';
import { Pressable, StyleSheet, Text, View } from 'react-native';

import { t } from '@/lib/i18n/shim';
import { NOT_FOUND_HOME_ROUTE } from '@/lib/routes/constants';

import { PageTitle } from './PageTitle';
import { isHovered, px, useFrameTheme } from './useFrameTheme';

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
      <Pressable
        accessibilityRole="button"
        onPress={() => router.replace(NOT_FOUND_HOME_ROUTE)}
        style={(state) => [
          styles.button,
          {
            backgroundColor: isHovered(state) ? theme.color.blue[70] : theme.primary,
            borderRadius: px(theme.borderRadius.small),
            paddingHorizontal: px(theme.spacing[5]),
            height: 40,
          },
        ]}
      >
        <Text style={[styles.buttonText, { color: theme.white, fontSize: px(theme.fontSize.small) }]}>
          {t('notFound.returnHome', 'Return to home')}
        </Text>
      </Pressable>
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center', padding: 24 },
  heading: { fontWeight: '600', textAlign: 'center' },
  button: { alignItems: 'center', justifyContent: 'center' },
  buttonText: { fontWeight: '600' },
});
