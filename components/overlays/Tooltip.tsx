import { autoUpdate, flip, offset as offsetMiddleware, shift, useFloating, type Placement } from '@floating-ui/react';
import React, { useEffect, useLayoutEffect, useRef, useState, type ReactNode, type Ref, type RefObject } from 'react';
import { Animated, View, useWindowDimensions, type ViewStyle } from 'react-native';

import { Caption } from '@/components/kit';
import { px, sharedTokens, space, type SpacingKey, useTheme } from '@/lib/theme';

import { Portal, useOverlayHostName } from './Portal';

export interface TooltipProps {
  /** What it shows; a function is called only when the tooltip opens (for content that costs to make). */
  content: ReactNode | (() => ReactNode);
  position?: Placement;
  offset?: { mainAxis?: SpacingKey; crossAxis?: SpacingKey };
  isOpen?: boolean;
  numberOfLines?: number;
  children: ReactNode;
}

const MAX_WIDTH = px(sharedTokens.containerWidth.xsmall);

// Most tooltips are never opened (a list draws one on every row's time), so a closed one is only its trigger: the
// positioning and the fade are set up when it opens.
export default function Tooltip({ content, position = 'top', offset, isOpen, numberOfLines, children }: TooltipProps) {
  const [hovered, setHovered] = useState(false);
  const trigger = useRef<View>(null);
  const shown = (isOpen ?? hovered) ? (typeof content === 'function' ? content() : content) : null;
  return (
    <>
      <View ref={trigger} onPointerEnter={() => setHovered(true)} onPointerLeave={() => setHovered(false)} style={TRIGGER_STYLE}>
        {children}
      </View>
      {shown ? <TooltipBubble trigger={trigger} content={shown} position={position} offset={offset} numberOfLines={numberOfLines} /> : null}
    </>
  );
}

const TRIGGER_STYLE = { alignSelf: 'flex-start' } as const;

interface TooltipBubbleProps extends Omit<TooltipProps, 'isOpen' | 'children' | 'content'> {
  content: ReactNode;
  trigger: RefObject<View | null>;
  position: Placement;
}

function TooltipBubble({ trigger, content, position, offset, numberOfLines }: TooltipBubbleProps) {
  const theme = useTheme();
  const { width } = useWindowDimensions();
  const hostName = useOverlayHostName();
  const [opacity] = useState(() => new Animated.Value(0));
  const { refs, floatingStyles, update } = useFloating({
    placement: position,
    open: true,
    strategy: 'fixed',
    middleware: [
      offsetMiddleware({ mainAxis: px(theme.spacing[offset?.mainAxis ?? 2]), crossAxis: px(theme.spacing[offset?.crossAxis ?? 0]) }),
      flip(),
      shift({ padding: space(2) }),
    ],
    // Re-positions on open and whenever either element resizes.
    whileElementsMounted: autoUpdate,
  });
  const { setFloating } = refs;
  useLayoutEffect(() => {
    refs.setReference(trigger.current as unknown as Element | null);
  }, [refs, trigger]);
  useEffect(() => {
    update();
    Animated.timing(opacity, { toValue: 1, duration: 150, useNativeDriver: false }).start();
  }, [opacity, update]);

  return (
    <Portal hostName={hostName}>
      {/* Placed by the positioning's own stable setter: the animated view's ref changes with its style, and a
          ref that changes detaches and attaches the bubble on every commit. */}
      <View ref={setFloating as unknown as Ref<View>} role="tooltip" pointerEvents="none" style={[floatingStyles as ViewStyle, { zIndex: theme.zIndex.tooltip }]}>
        <Animated.View
          style={{
            opacity,
            maxWidth: Math.min(width - space(8), MAX_WIDTH),
            backgroundColor: theme.background,
            borderRadius: px(theme.borderRadius.small),
            padding: space(2),
            boxShadow: theme.boxShadow.tooltip,
          } as ViewStyle}
        >
          {typeof content === 'string' ? (
            <Caption numberOfLines={numberOfLines} intent="default">
              {content}
            </Caption>
          ) : (
            content
          )}
        </Animated.View>
      </View>
    </Portal>
  );
}
