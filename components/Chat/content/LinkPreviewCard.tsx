import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { handleMarkdownLink } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import type { LinkPreview } from '@/lib/message-content';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

// The card of the link an answer is about. Everything on it comes from the address itself: the client fetches
// nothing from the linked site (no title, image or icon), so showing an answer tells no third party about the reader.

export const LINK_PREVIEW_MAX_WIDTH = 500;

export function LinkPreviewCard({ preview }: { preview: LinkPreview }) {
  const theme = useTheme();
  return (
    <Pressable
      testID="link-preview"
      accessibilityRole="link"
      accessibilityLabel={t('chats:messageContent.openLink', 'Open {{host}}', { host: preview.host })}
      onPress={() => handleMarkdownLink(preview.url)}
      style={(state) => ({
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(3),
        maxWidth: LINK_PREVIEW_MAX_WIDTH,
        padding: space(3),
        borderWidth: 1,
        borderColor: (state as { hovered?: boolean }).hovered ? theme.primary : theme.border.subtle,
        borderRadius: px(sharedTokens.borderRadius.medium),
        backgroundColor: theme.panel.card,
      })}
    >
      <View
        style={{
          width: 32,
          height: 32,
          borderRadius: px(sharedTokens.borderRadius.small),
          backgroundColor: theme.color.gray[5],
          alignItems: 'center',
          justifyContent: 'center',
        }}
      >
        <Icon name="arrow-up-right" size="small" color={theme.secondary} />
      </View>
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text size="small" weight="semibold" numberOfLines={1}>
          {preview.host}
        </Text>
        {preview.path ? <Caption numberOfLines={1}>{preview.path}</Caption> : null}
      </View>
    </Pressable>
  );
}
