import React from 'react';
import { Platform, ScrollView, View } from 'react-native';

import { Code } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import type { QuestionOptionPreview } from '@/lib/message-content';
import { lightTheme, px, sharedTokens, space, useTheme } from '@/lib/theme';

// An option's preview beside the question form. HTML comes from the agent, so it is drawn only in a frame of its
// own with an opaque origin (no allow-same-origin): scripts there cannot reach this page, its storage or its token.

export const OPTION_PREVIEW_MAX_HEIGHT = 300;
export const OPTION_PREVIEW_SANDBOX = 'allow-scripts';

export function OptionPreview({ preview }: { preview: QuestionOptionPreview }) {
  const theme = useTheme();
  const frame = {
    maxHeight: OPTION_PREVIEW_MAX_HEIGHT,
    borderWidth: 1,
    borderColor: theme.border.subtle,
    borderRadius: px(sharedTokens.borderRadius.small),
    overflow: 'hidden' as const,
    backgroundColor: theme.background,
  };
  if (preview.kind === 'html') {
    if (Platform.OS !== 'web') {
      return (
        <ScrollView style={frame} testID="option-preview-text">
          <Code selectable>{preview.content}</Code>
        </ScrollView>
      );
    }
    // A page is drawn as a browser draws it, on a light background in either colour scheme.
    return (
      <View style={[frame, { height: OPTION_PREVIEW_MAX_HEIGHT }]} testID="option-preview">
        {React.createElement('iframe', {
          title: t('chats:messageContent.question.optionPreview', 'Option preview'),
          sandbox: OPTION_PREVIEW_SANDBOX,
          referrerPolicy: 'no-referrer',
          srcDoc: preview.content,
          style: { border: 0, width: '100%', height: '100%', background: lightTheme.background },
        })}
      </View>
    );
  }
  return (
    <ScrollView style={frame} contentContainerStyle={{ padding: space(2) }} testID="option-preview">
      <Markdown content={preview.content} compact selectable={false} />
    </ScrollView>
  );
}
