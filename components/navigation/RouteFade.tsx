import { useSegments } from 'expo-router';
import React, { useEffect, useState, type ReactNode } from 'react';
import { Animated, Easing } from 'react-native';

// A navigation may ask for the next route to fade in; a curtain over the screen makes the fade pointless.
let fadeRequested = false;
let curtainCovering = false;

export function fadeInNextRoute(): void {
  if (!curtainCovering) fadeRequested = true;
}

export function setCurtainCovering(covering: boolean): void {
  curtainCovering = covering;
  if (covering) fadeRequested = false;
}

/** Uses up a pending fade request. */
export function takeFadeRequest(): boolean {
  const taken = fadeRequested && !curtainCovering;
  fadeRequested = false;
  return taken;
}

export const ROUTE_FADE_MS = 100;

export function RouteFadeView({ children }: { children?: ReactNode }) {
  const key = (useSegments() as string[]).join('/');
  const [opacity] = useState(() => new Animated.Value(1));
  useEffect(() => {
    if (!takeFadeRequest()) return;
    opacity.setValue(0);
    Animated.timing(opacity, { toValue: 1, duration: ROUTE_FADE_MS, easing: Easing.out(Easing.quad), useNativeDriver: false }).start();
  }, [key, opacity]);
  return <Animated.View style={{ flex: 1, opacity }}>{children}</Animated.View>;
}
