import React, { type ReactNode } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Text } from '@/components/kit';
import { BorderedHeader } from '@/components/Layout/Header';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

/** A settings page: its title in the header and the document title, and a scrolling column of sections. */
export function SettingsPage({ title, testID, children }: { title: string; testID?: string; children?: ReactNode }) {
  const theme = useTheme();
  const small = useScreenSm();
  return (
    <View testID={testID} style={{ flex: 1, backgroundColor: theme.panel.main }}>
      <PageTitle name={title} />
      <BorderedHeader>
        <Text accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {title}
        </Text>
      </BorderedHeader>
      <ScrollView contentContainerStyle={{ padding: space(small ? 3 : 6), alignItems: 'center' }}>
        <View style={{ width: '100%', maxWidth: px(theme.containerWidth.medium), gap: space(5) }}>{children}</View>
      </ScrollView>
    </View>
  );
}

/** A bordered card of one settings section. */
export function SettingsCard({ children, testID }: { children?: ReactNode; testID?: string }) {
  const theme = useTheme();
  return (
    <View
      testID={testID}
      style={{
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        borderRadius: px(theme.borderRadius.large),
        padding: space(4),
        gap: space(3),
      }}
    >
      {children}
    </View>
  );
}
