import React from 'react';
import { ActivityIndicator, View } from 'react-native';

import { Caption, SButton } from '@/components/kit';
import { space, useTheme } from '@/lib/theme';

// The end of a paged list: a spinner while a page loads, else the one action that fits (load more, retry, go on).

export interface ListFooterProps {
  loading?: boolean;
  message?: string;
  action?: { label: string; onPress: () => void; testID?: string };
}

export function ListFooter({ loading, message, action }: ListFooterProps) {
  const theme = useTheme();
  if (loading) {
    return (
      <View style={{ padding: space(4), alignItems: 'center' }}>
        <ActivityIndicator color={theme.secondary} />
      </View>
    );
  }
  if (!message && !action) return null;
  return (
    <View style={{ padding: space(4), alignItems: 'center', gap: space(2) }}>
      {message ? <Caption>{message}</Caption> : null}
      {action ? <SButton testID={action.testID} size="small" variant="outline" label={action.label} onPress={action.onPress} /> : null}
    </View>
  );
}
