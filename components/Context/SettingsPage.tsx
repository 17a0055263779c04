import React, { type ReactNode } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Body, Title } from '@/components/kit';
import { px, space, useTheme } from '@/lib/theme';

/** The frame of a context settings page: its title, an introduction and a column of sections. */
export function SettingsPage({ title, intro, children, testID }: { title: string; intro?: string; children?: ReactNode; testID?: string }) {
  const theme = useTheme();
  return (
    <ScrollView testID={testID} style={{ flex: 1, backgroundColor: theme.panel.main }} contentContainerStyle={{ alignItems: 'center', padding: space(6) }}>
      <PageTitle name={title} />
      <View style={{ width: '100%', maxWidth: px(theme.containerWidth.medium), gap: space(4) }}>
        <View style={{ gap: space(2) }}>
          <Title accessibilityRole="header" size="xlarge">
            {title}
          </Title>
          {intro ? <Body intent="secondary">{intro}</Body> : null}
        </View>
        {children}
      </View>
    </ScrollView>
  );
}
