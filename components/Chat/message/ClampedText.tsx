import React, { useState, type ReactNode } from 'react';
import { Pressable, View, type LayoutChangeEvent, type ViewStyle } from 'react-native';

import { Caption } from '@/components/kit';
import { t } from '@/lib/i18n';
import { space } from '@/lib/theme';

// Long texts are clamped to a fixed height with a fading edge; the toggle shows only when the text is taller.

export const CLAMP_HEIGHT_PX = 300;
const FADE_HEIGHT_PX = 48;

export interface ClampedTextProps {
  /** Off: the text is drawn whole. */
  enabled: boolean;
  /** Collapsed when first drawn (else open until the user collapses it). */
  initiallyCollapsed?: boolean;
  /** The colour the text fades into: the surface under it. */
  fadeColor: string;
  testID?: string;
  children?: ReactNode;
}

export function ClampedText({ enabled, initiallyCollapsed = true, fadeColor, testID, children }: ClampedTextProps) {
  const [collapsed, setCollapsed] = useState(initiallyCollapsed);
  const [height, setHeight] = useState(0);
  const tall = enabled && height > CLAMP_HEIGHT_PX;
  const clamped = tall && collapsed;
  const onLayout = (event: LayoutChangeEvent) => setHeight(Math.ceil(event.nativeEvent.layout.height));
  return (
    <View testID={testID}>
      <View style={clamped ? { maxHeight: CLAMP_HEIGHT_PX, overflow: 'hidden' } : undefined}>
        <View onLayout={onLayout} testID={testID ? `${testID}-content` : undefined}>
          {children}
        </View>
        {clamped ? (
          <View
            pointerEvents="none"
            testID={testID ? `${testID}-fade` : undefined}
            style={{ position: 'absolute', left: 0, right: 0, bottom: 0, height: FADE_HEIGHT_PX, backgroundImage: `linear-gradient(to bottom, transparent, ${fadeColor})` } as ViewStyle}
          />
        ) : null}
      </View>
      {tall ? (
        <Pressable accessibilityRole="button" onPress={() => setCollapsed((c) => !c)} style={{ alignSelf: 'flex-start', paddingTop: space(1) }}>
          <Caption intent="primary" weight="medium">
            {collapsed ? t('chat.message.showMore', 'Show more') : t('chat.message.showLess', 'Show less')}
          </Caption>
        </Pressable>
      ) : null}
    </View>
  );
}
