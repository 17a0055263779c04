import React from 'react';
import { Pressable, ScrollView } from 'react-native';

import { Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import type { SearchMode } from '@/lib/search';
import { getPressableStyle, px, space, useTheme } from '@/lib/theme';

export function modeLabel(mode: SearchMode, scope: string): string {
  switch (mode) {
    case 'all':
      return t('search:mode.all', 'All');
    case 'in':
      return t('search:mode.in', 'In: {{scope}}', { scope });
    case 'messages':
      return t('search:mode.messages', 'All messages');
    case 'chats':
      return t('search:mode.chats', 'All chats');
    case 'people':
      return t('search:mode.people', 'People');
    case 'artifacts':
      return t('search:mode.artifacts', 'All artifacts');
  }
}

export function ModeTabs({ modes, mode, scope, onChange }: { modes: readonly SearchMode[]; mode: SearchMode; scope: string; onChange: (mode: SearchMode) => void }) {
  const theme = useTheme();
  return (
    <ScrollView horizontal showsHorizontalScrollIndicator={false} accessibilityRole="tablist" contentContainerStyle={{ gap: space(1), paddingHorizontal: space(3) }} style={{ flexGrow: 0 }}>
      {modes.map((one) => {
        const active = one === mode;
        return (
          <Pressable
            key={one}
            testID={`search-mode-${one}`}
            accessibilityRole="tab"
            aria-selected={active}
            onPress={() => onChange(one)}
            style={(state) => [
              { paddingHorizontal: space(2), paddingVertical: space(2), borderBottomWidth: px(theme.borderWidth.medium), borderBottomColor: active ? theme.primary : 'transparent' },
              getPressableStyle(theme, state as { hovered?: boolean; pressed?: boolean }),
            ]}
          >
            <Text weight={active ? 'semibold' : 'normal'} intent={active ? 'default' : 'secondary'} numberOfLines={1}>
              {modeLabel(one, scope)}
            </Text>
          </Pressable>
        );
      })}
    </ScrollView>
  );
}
