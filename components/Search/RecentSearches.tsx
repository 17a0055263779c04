import React from 'react';
import { Pressable, View } from 'react-native';

import { EmptyState, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { removeRecentSearch, useRecentSearches } from '@/lib/search';
import { getPressableStyle, px, space, useTheme } from '@/lib/theme';

export function RecentSearches({ onPick }: { onPick: (query: string) => void }) {
  const theme = useTheme();
  const recent = useRecentSearches();
  if (recent.length === 0) {
    return (
      <EmptyState
        icon="search"
        title={t('search:page.emptyTitle', 'Search your workspace')}
        description={t('search:idle.description', 'Find messages, chats, people and artifacts.')}
      />
    );
  }
  return (
    <View testID="search-recent">
      <View style={{ height: space(8), justifyContent: 'center', paddingHorizontal: space(3) }}>
        <Text size="xsmall" weight="semibold" intent="secondary">
          {t('search:recent.title', 'Recent searches')}
        </Text>
      </View>
      {recent.map((query) => (
        <View key={query} style={{ flexDirection: 'row', alignItems: 'center' }}>
          <Pressable
            accessibilityRole="button"
            onPress={() => onPick(query)}
            style={(state) => [
              { flex: 1, flexDirection: 'row', alignItems: 'center', gap: space(3), paddingHorizontal: space(3), paddingVertical: space(2), borderRadius: px(theme.borderRadius.small) },
              getPressableStyle(theme, state as { hovered?: boolean; pressed?: boolean }),
            ]}
          >
            <Icon name="history" size="small" intent="secondary" />
            <Text numberOfLines={1} style={{ flex: 1 }}>
              {query}
            </Text>
          </Pressable>
          <SButton size="xxsmall" variant="ghost" leftIcon="x" accessibilityLabel={t('search:recent.remove', 'Remove “{{query}}” from recent searches', { query })} onPress={() => removeRecentSearch(query)} />
        </View>
      ))}
    </View>
  );
}
