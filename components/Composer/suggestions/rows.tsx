import React, { type ReactNode } from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { getShadowCss, px, space, useTheme } from '@/lib/theme';

// The popover frame and one row of a suggestion list.

export function SuggestionFrame({ children, testID, label }: { children: ReactNode; testID: string; label: string }) {
  const theme = useTheme();
  return (
    <View
      testID={testID}
      accessibilityRole={'listbox' as never}
      accessibilityLabel={label}
      style={{
        position: 'absolute',
        bottom: space(1),
        left: 0,
        right: 0,
        maxWidth: 420,
        maxHeight: 320,
        backgroundColor: theme.background,
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.color.gray[20],
        borderRadius: px(theme.borderRadius.medium),
        paddingVertical: space(1),
        ...(getShadowCss(theme, 'medium') as object),
      }}
    >
      <ScrollView keyboardShouldPersistTaps="always">{children}</ScrollView>
    </View>
  );
}

export interface SuggestionRowProps {
  highlighted: boolean;
  onPress(): void;
  onHover(): void;
  leading?: ReactNode;
  title: string;
  detail?: string | null;
  badge?: string | null;
  testID?: string;
  disabled?: boolean;
}

export function SuggestionRow({ highlighted, onPress, onHover, leading, title, detail, badge, testID, disabled }: SuggestionRowProps) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole={'option' as never}
      accessibilityState={{ selected: highlighted, disabled }}
      aria-selected={highlighted}
      disabled={disabled}
      // Keeps the field focused: the press would otherwise take the caret away before the row is chosen.
      {...({ onMouseDown: (event: { preventDefault(): void }) => event.preventDefault() } as object)}
      onPress={onPress}
      onHoverIn={onHover}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(2),
        paddingHorizontal: space(3),
        paddingVertical: space(1) + 2,
        marginHorizontal: space(1),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: highlighted ? theme.color.gray[10] : 'transparent',
      }}
    >
      {leading ? <View style={{ width: 24, alignItems: 'center' }}>{leading}</View> : null}
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text numberOfLines={1} weight="medium">
          {title}
        </Text>
        {detail ? <Caption numberOfLines={1}>{detail}</Caption> : null}
      </View>
      {badge ? <Caption numberOfLines={1}>{badge}</Caption> : null}
    </Pressable>
  );
}

export function EmptyRow({ text }: { text: string }) {
  return (
    <View style={{ paddingHorizontal: space(4), paddingVertical: space(2) }}>
      <Caption>{text}</Caption>
    </View>
  );
}

export function IconLeading({ name }: { name: string }) {
  const theme = useTheme();
  return <Icon name={name as never} size="small" color={theme.secondary} />;
}

export const suggestionsLabel = () => t('chats:suggestions', 'Suggestions');
