import React, { useEffect, useState } from 'react';
import { Animated, View } from 'react-native';

import { SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { space, useTheme } from '@/lib/theme';

import { useScrollState, type ScrollStore } from './scrollStore';
import { SCROLL_CONTROL_FADE_MS, showsScrollToBottom } from './scrolling';

// The floating controls that bring back the newest message (more than half a window away from it) or, in a
// thread, the root (once it scrolled out of view). They fade in and out.

export interface ListScrollControlProps {
  store: ScrollStore;
  kind: 'bottom' | 'top';
  windowHeight: number;
  onPress: () => void;
}

export function ListScrollControl({ store, kind, windowHeight, onPress }: ListScrollControlProps) {
  const theme = useTheme();
  const visible = useScrollState(store, (s) =>
    kind === 'bottom' ? !s.anchoring && showsScrollToBottom(s, windowHeight) : !s.anchoring && s.firstVisibleIndex > 0,
  );
  const [opacity] = useState(() => new Animated.Value(visible ? 1 : 0));
  // Still drawn while it fades out.
  const [shown, setShown] = useState(visible);
  useEffect(() => {
    const animation = Animated.timing(opacity, { toValue: visible ? 1 : 0, duration: SCROLL_CONTROL_FADE_MS, useNativeDriver: false });
    animation.start(({ finished }) => {
      if (finished) setShown(visible);
    });
    return () => animation.stop();
  }, [visible, opacity]);
  if (!visible && !shown) return null;
  const bottom = kind === 'bottom';
  const label = bottom ? t('chat.list.scrollToBottom', 'Scroll to the newest message') : t('chat.list.scrollToTop', 'Scroll to the first message');
  return (
    <Animated.View
      pointerEvents={visible ? 'box-none' : 'none'}
      style={{ position: 'absolute', right: space(4), ...(bottom ? { bottom: space(3) } : { top: space(3) }), opacity }}
    >
      <View>
        <SButton
          testID={bottom ? 'scroll-to-bottom' : 'scroll-to-top'}
          circle
          size="small"
          variant="outline"
          leftIcon={bottom ? 'arrow-down' : 'arrow-up'}
          hideLabel
          label={label}
          accessibilityLabel={label}
          onPress={onPress}
          style={{ backgroundColor: theme.panel.overlay, boxShadow: theme.shadow.raisedSoft } as object}
        />
      </View>
    </Animated.View>
  );
}
