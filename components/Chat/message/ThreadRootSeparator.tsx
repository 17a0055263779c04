import React from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { threadRootSeparatorLabel, type SeparatorCounts } from '@/lib/message-content';
import { px, space, useTheme } from '@/lib/theme';

// A line under a thread root with a pill saying what follows (or the bare line).

export function ThreadRootSeparator({ testID, ...counts }: SeparatorCounts & { testID?: string }) {
  const theme = useTheme();
  const label = threadRootSeparatorLabel(counts);
  const line = <View style={{ flex: 1, height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} />;
  return (
    <View testID={testID} style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingVertical: space(2) }}>
      {line}
      {label ? (
        <>
          <View style={{ paddingHorizontal: space(2), paddingVertical: 2, borderRadius: px(theme.borderRadius.large), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle }}>
            <Caption weight="medium">{label}</Caption>
          </View>
          {line}
        </>
      ) : null}
    </View>
  );
}
