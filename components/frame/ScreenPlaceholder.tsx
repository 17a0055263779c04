import type { ReactNode } from 'react';
import { StyleSheet, Text, View } from 'react-native';

import { t } from '@/lib/i18n';
import { FONT_FAMILY, halfSpace, lineHeightPx, sharedTokens, space } from '@/lib/theme';

import { PageTitle } from './PageTitle';
import { px, useFrameTheme } from './useFrameTheme';

export interface ScreenPlaceholderProps {
  titleKey: string;
  title: string;
  /** Whatever of the screen already works, shown under the note. */
  children?: ReactNode;
}

// What a route shows until its feature screen is built: its page title and a short note.
export function ScreenPlaceholder({ titleKey, title, children }: ScreenPlaceholderProps) {
  const theme = useFrameTheme();
  const name = t(titleKey, title);
  return (
    <View style={[styles.root, { backgroundColor: theme.panel.main, padding: px(theme.spacing[8]), gap: px(theme.spacing[4]) }]}>
      <PageTitle name={name} />
      <View
        style={[
          styles.card,
          {
            borderColor: theme.border.subtle,
            borderRadius: px(theme.borderRadius.large),
            padding: px(theme.spacing[8]),
            gap: px(theme.spacing[2]),
            maxWidth: px(theme.containerWidth.medium),
          },
        ]}
      >
        <View
          style={[
            styles.badge,
            { backgroundColor: theme.color.purple[10], borderRadius: px(theme.borderRadius.max), marginBottom: px(theme.spacing[3]) },
          ]}
        >
          <Text style={[styles.badgeText, { color: theme.color.purple[70], fontSize: px(theme.fontSize.xsmall) }]}>
            {t('frame.placeholder.badge', 'Coming soon')}
          </Text>
        </View>
        <Text accessibilityRole="header" style={[styles.title, { color: theme.text, fontSize: px(theme.fontSize.xxlarge) }]}>
          {name}
        </Text>
        <Text style={[styles.body, { color: theme.secondary, fontSize: px(theme.fontSize.small) }]}>
          {t('frame.placeholder.body', 'This part of Corvessa is not available in this version yet.')}
        </Text>
      </View>
      {children}
    </View>
  );
}

const styles = StyleSheet.create({
  root: { flex: 1, alignItems: 'center', justifyContent: 'center' },
  card: { width: '100%', borderWidth: px(sharedTokens.borderWidth.thin), alignItems: 'flex-start' },
  badge: { paddingHorizontal: halfSpace(2), paddingVertical: space(1) },
  badgeText: { fontFamily: FONT_FAMILY.sans, fontWeight: '600', letterSpacing: 0.3 },
  title: { fontFamily: FONT_FAMILY.sans, fontWeight: '600' },
  body: { fontFamily: FONT_FAMILY.sans, lineHeight: lineHeightPx('small', 'smallParagraph') },
});
