import React from 'react';
import { Image, Platform, Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { handleMarkdownLink } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import type { GroundingImageSource } from '@/lib/message-content';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

// Images the answer drew on, each linking to the page it came from.

export const GROUNDING_IMAGE_CARD_WIDTH = 220;
export const GROUNDING_IMAGE_HEIGHT = 180;

// On the web a plain image element: it loads lazily, sends no referrer to the image's host, and reports a failure
// for each address tried.
function SourceImage({ url, onError }: { url: string; onError: () => void }) {
  const fill = { width: '100%', height: '100%' } as const;
  if (Platform.OS === 'web') {
    return React.createElement('img', { src: url, alt: '', loading: 'lazy', referrerPolicy: 'no-referrer', onError, style: { ...fill, objectFit: 'cover', display: 'block' } });
  }
  return <Image source={{ uri: url }} accessibilityIgnoresInvertColors style={fill} resizeMode="cover" onError={onError} />;
}

function SourceCard({ source }: { source: GroundingImageSource }) {
  const theme = useTheme();
  // Index of the image URL being tried; past the end every one has failed.
  const [attempt, setAttempt] = React.useState(0);
  const url = source.imageUrls[attempt];
  return (
    <Pressable
      testID="grounding-image-source"
      accessibilityRole="link"
      accessibilityLabel={source.title}
      onPress={() => handleMarkdownLink(source.pageUrl)}
      style={(state) => ({
        width: GROUNDING_IMAGE_CARD_WIDTH,
        borderWidth: 1,
        borderColor: (state as { hovered?: boolean }).hovered ? theme.primary : theme.border.subtle,
        borderRadius: px(sharedTokens.borderRadius.medium),
        overflow: 'hidden',
        backgroundColor: theme.panel.card,
      })}
    >
      {url ? (
        <View style={{ width: GROUNDING_IMAGE_CARD_WIDTH, height: GROUNDING_IMAGE_HEIGHT, backgroundColor: theme.color.gray[5] }}>
          <SourceImage key={url} url={url} onError={() => setAttempt((index) => index + 1)} />
        </View>
      ) : (
        <View style={{ height: GROUNDING_IMAGE_HEIGHT, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[5], padding: space(3) }}>
          <Caption center>{t('chats:messageContent.viewImageAtSource', 'View image at source')}</Caption>
        </View>
      )}
      <View style={{ padding: space(2), gap: space(1) }}>
        <Text size="small" weight="medium" numberOfLines={2}>
          {source.title}
        </Text>
        <Caption numberOfLines={1}>{source.host}</Caption>
      </View>
    </Pressable>
  );
}

export function GroundingImageSources({ sources }: { sources: readonly GroundingImageSource[] }) {
  if (sources.length === 0) return null;
  return (
    <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(2) }} testID="grounding-image-sources">
      {sources.map((source) => (
        <SourceCard key={source.key} source={source} />
      ))}
    </View>
  );
}
