import React, { useEffect, useMemo, useState } from 'react';
import { Platform, StyleSheet, useWindowDimensions, View, type ViewStyle } from 'react-native';

import { Portal, useOverlayHostName } from '@/components/overlays';
import { useReducedMotion, useTheme } from '@/lib/theme';

import { CONFETTI_EASING, CONFETTI_FADE_FROM, makeConfettiPieces, WELCOME_CONFETTI_TIMING, type ConfettiPiece } from './welcomeCelebration';

// react-native-web turns these into CSS animations (only through StyleSheet.create, not inline styles), so 120
// pieces fall without a frame loop in JavaScript.
type AnimatedStyle = ViewStyle & {
  animationKeyframes?: Record<string, ViewStyle>[];
  animationDuration?: string;
  animationDelay?: string;
  animationTimingFunction?: string;
  animationFillMode?: string;
};

function pieceStyles(piece: ConfettiPiece) {
  const timing = { animationDuration: `${Math.round(piece.duration)}ms`, animationDelay: `${Math.round(piece.delay)}ms`, animationFillMode: 'both' };
  const move: AnimatedStyle = {
    position: 'absolute',
    left: piece.left,
    top: piece.top,
    width: piece.width,
    height: piece.height,
    animationKeyframes: [
      {
        from: { transform: 'translate3d(0px, 0px, 0px) rotate(0deg)' },
        to: { transform: `translate3d(${piece.drift.toFixed(1)}px, ${piece.fall.toFixed(1)}px, 0px) rotate(${piece.spin.toFixed(1)}deg)` },
      },
    ],
    animationTimingFunction: CONFETTI_EASING,
    ...timing,
  };
  const fade: AnimatedStyle = {
    width: '100%',
    height: '100%',
    borderRadius: piece.radius,
    backgroundColor: piece.color,
    animationKeyframes: [{ '0%': { opacity: 1 }, [`${CONFETTI_FADE_FROM * 100}%`]: { opacity: 1 }, '100%': { opacity: 0 } }],
    animationTimingFunction: 'linear',
    ...timing,
  };
  return StyleSheet.create({ move, fade } as Record<'move' | 'fade', ViewStyle>);
}

function Piece({ piece }: { piece: ConfettiPiece }) {
  const styles = useMemo(() => pieceStyles(piece), [piece]);
  return (
    <View style={styles.move}>
      <View style={styles.fade} />
    </View>
  );
}

/** One burst of confetti over the window; calls onDone when its layer is removed. */
export function WelcomeConfetti({ onDone }: { onDone?: () => void }) {
  const theme = useTheme();
  const reduced = useReducedMotion();
  const hostName = useOverlayHostName();
  const { width, height } = useWindowDimensions();
  const [pieces] = useState(() => makeConfettiPieces(theme, width, height));

  useEffect(() => {
    const timer = setTimeout(() => onDone?.(), reduced ? 0 : WELCOME_CONFETTI_TIMING.teardownMs);
    return () => clearTimeout(timer);
  }, [onDone, reduced]);

  if (reduced || Platform.OS !== 'web') return null;
  return (
    <Portal hostName={hostName}>
      <View
        testID="welcome-confetti"
        aria-hidden
        style={{
          position: 'fixed' as 'absolute',
          top: 0,
          left: 0,
          right: 0,
          bottom: 0,
          overflow: 'hidden',
          zIndex: theme.zIndex.toast - 1,
          pointerEvents: 'none',
        }}
      >
        {pieces.map((piece, n) => (
          <Piece key={n} piece={piece} />
        ))}
      </View>
    </Portal>
  );
}
