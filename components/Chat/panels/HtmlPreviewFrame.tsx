import React from 'react';
import { Platform, ScrollView, View } from 'react-native';

import { Code } from '@/components/kit';
import { t } from '@/lib/i18n';
import { lightTheme } from '@/lib/theme';

import { CODE_PREVIEW_SANDBOX, withPreviewPolicy } from './htmlPreviewPolicy';

export const HTML_PREVIEW_MIN_HEIGHT = 400;

/** An authored page drawn as a browser draws it (on white in either colour scheme), in a frame of its own. */
export function HtmlPreviewFrame({ html }: { html: string }) {
  const srcDoc = React.useMemo(() => withPreviewPolicy(html), [html]);
  if (Platform.OS !== 'web') {
    return (
      <ScrollView style={{ flex: 1 }}>
        <Code selectable>{html}</Code>
      </ScrollView>
    );
  }
  return (
    <View testID="code-preview-html" style={{ flex: 1, minHeight: HTML_PREVIEW_MIN_HEIGHT }}>
      {React.createElement('iframe', {
        title: t('components.htmlPreview.htmlPreview', 'HTML Preview'),
        sandbox: CODE_PREVIEW_SANDBOX,
        allow: 'fullscreen',
        referrerPolicy: 'no-referrer',
        srcDoc,
        style: { display: 'block', border: 0, width: '100%', height: '100%', minHeight: HTML_PREVIEW_MIN_HEIGHT, flex: '1 1 auto', background: lightTheme.background },
      })}
    </View>
  );
}
