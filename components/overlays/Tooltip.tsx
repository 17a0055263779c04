import { autoUpdate, flip, offset as offsetMiddleware, shift, useFloating, type Placement } from '@floating-ui/react';
import React, { useEffect, useState, type ReactNode } from 'react';
import { Animated, View, useWindowDimensions, type ViewStyle } from 'react-native';

import { Caption } from '@/components/kit';
import { px, sharedTokens, space, type SpacingKey, useTheme } from '@/lib/theme';

import { Portal, useOverlayHostName } from './Portal';

export interface TooltipProps {
  content: ReactNode;
  position?: Placement;
  offset?: { mainAxis?: SpacingKey; crossAxis?: SpacingKey };
  isOpen?: boolean;
  numberOfLines?: number;
  children: ReactNode;
}

const MAX_WIDTH = px(sharedTokens.containerWidth.xsmall);

export default function Tooltip({ content, position = 'top', offset, isOpen, numberOfLines, children }: TooltipProps) {
  const theme = useTheme();
  const { width } = useWindowDimensions();
  const hostName = useOverlayHostName();
  const [hovered, setHovered] = useState(false);
  const open = isOpen ?? hovered;
  const [opacity] = useState(() => new Animated.Value(0));
  const { refs, floatingStyles, update } = useFloating({
    placement: position,
    open,
    strategy: 'fixed',
    middleware: [
      offsetMiddleware({ mainAxis: px(theme.spacing[offset?.mainAxis ?? 2]), crossAxis: px(theme.spacing[offset?.crossAxis ?? 0]) }),
      flip(),
      shift({ padding: space(2) }),
    ],
    // Re-positions on open and whenever either element resizes.
    whileElementsMounted: autoUpdate,
  });

  useEffect(() => {
    if (!open) {
      opacity.setValue(0);
      return;
    }
    update();
    Animated.timing(opacity, { toValue: 1, duration: 150, useNativeDriver: false }).start();
  }, [open, opacity, update]);

  return (
    <>
      <View
        ref={(node) => refs.setReference(node as unknown as Element | null)}
        onPointerEnter={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        style={{ alignSelf: 'flex-start' }}
      >
        {children}
      </View>
      {open && content ? (
        <Portal hostName={hostName}>
          <Animated.View
            ref={(node: unknown) => {
              refs.setFloating(node as HTMLElement | null);
            }}
            role="tooltip"
            pointerEvents="none"
            style={[
              floatingStyles as ViewStyle,
              {
                opacity,
                zIndex: theme.zIndex.tooltip,
                maxWidth: Math.min(width - space(8), MAX_WIDTH),
                backgroundColor: theme.background,
                borderRadius: px(theme.borderRadius.small),
                padding: space(2),
                boxShadow: theme.boxShadow.tooltip,
              } as ViewStyle,
            ]}
          >
            {typeof content === 'string' ? <Caption numberOfLines={numberOfLines} intent="default">{content}</Caption> : content}
          </Animated.View>
        </Portal>
      ) : null}
    </>
  );
}
