import React, { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { Animated, Easing, Platform, Pressable, type PressableProps, type StyleProp, type ViewStyle, type GestureResponderEvent } from 'react-native';
import { useReducedMotion, useScreenSm } from '@/lib/theme';

export type PressFeedbackKind = 'card' | 'button' | 'icon' | 'grow' | 'none';

export const PRESSED_SCALE: Record<PressFeedbackKind, number> = { card: 0.98, button: 0.96, icon: 0.88, grow: 1.12, none: 1 };
export const PRESS_GROUP_SCALE = 1.08;
export const PRESS_ANIMATION_MS = 120;
// Spring settings for the native build.
export const PRESS_IN_SPRING = { damping: 18, stiffness: 600, mass: 0.6, overshootClamping: true };
export const PRESS_OUT_SPRING = { damping: 11, stiffness: 320, mass: 0.6 };

/** A scope that overrides the feedback kind of everything inside it, cards excepted. */
export const PressFeedbackScopeContext = createContext<PressFeedbackKind | null>(null);

export function NoPressScope({ children }: { children?: ReactNode }) {
  return <PressFeedbackScopeContext.Provider value="none">{children}</PressFeedbackScopeContext.Provider>;
}

export function HeaderPressScope({ children }: { children?: ReactNode }) {
  return <PressFeedbackScopeContext.Provider value="grow">{children}</PressFeedbackScopeContext.Provider>;
}

interface PressGroupApi {
  pressIn: () => void;
  pressOut: () => void;
}
const PressGroupContext = createContext<PressGroupApi | null>(null);

/** Animates a scale value towards `target` over 120 ms. */
function useAnimatedScale(target: number) {
  const [value] = useState(() => new Animated.Value(target));
  useEffect(() => {
    const anim = Animated.timing(value, {
      toValue: target,
      duration: PRESS_ANIMATION_MS,
      easing: Easing.out(Easing.quad),
      useNativeDriver: Platform.OS !== 'web',
    });
    anim.start();
    return () => anim.stop();
  }, [target, value]);
  return value;
}

export interface PressableScaleProps extends Omit<PressableProps, 'style' | 'children'> {
  feedback?: PressFeedbackKind;
  style?: PressableProps['style'];
  containerStyle?: StyleProp<ViewStyle>;
  children?: ReactNode | ((state: { pressed: boolean; hovered: boolean }) => ReactNode);
}

/** Shrinks (or grows) while pressed on small screens; never under reduced motion. */
export function PressableScale({ feedback = 'button', style, containerStyle, children, onPressIn, onPressOut, ...rest }: PressableScaleProps) {
  const scope = useContext(PressFeedbackScopeContext);
  const group = useContext(PressGroupContext);
  const small = useScreenSm();
  const reduced = useReducedMotion();
  const [pressed, setPressed] = useState(false);
  const kind: PressFeedbackKind = feedback === 'card' ? 'card' : (scope ?? feedback);
  const target = pressed && small && !reduced && !group ? PRESSED_SCALE[kind] : 1;
  const scale = useAnimatedScale(target);

  const handleIn = useCallback(
    (e: GestureResponderEvent) => {
      setPressed(true);
      group?.pressIn();
      onPressIn?.(e);
    },
    [group, onPressIn],
  );
  const handleOut = useCallback(
    (e: GestureResponderEvent) => {
      setPressed(false);
      group?.pressOut();
      onPressOut?.(e);
    },
    [group, onPressOut],
  );

  return (
    <Animated.View style={[{ transform: [{ scale }] }, containerStyle]}>
      <Pressable {...rest} onPressIn={handleIn} onPressOut={handleOut} style={style}>
        {children as PressableProps['children']}
      </Pressable>
    </Animated.View>
  );
}

export const PressableCard = (props: PressableScaleProps) => <PressableScale {...props} feedback="card" />;
export const PressableIcon = (props: PressableScaleProps) => <PressableScale {...props} feedback="icon" />;

/** While any child is pressed the whole group scales up; its children give no feedback of their own. */
export function PressGroup({ children, style }: { children?: ReactNode; style?: StyleProp<ViewStyle> }) {
  const reduced = useReducedMotion();
  const [count, setCount] = useState(0);
  const api = useMemo<PressGroupApi>(
    () => ({ pressIn: () => setCount((c) => c + 1), pressOut: () => setCount((c) => Math.max(0, c - 1)) }),
    [],
  );
  const scale = useAnimatedScale(count > 0 && !reduced ? PRESS_GROUP_SCALE : 1);
  return (
    <PressGroupContext.Provider value={api}>
      <Animated.View style={[{ transform: [{ scale }] }, style]}>{children}</Animated.View>
    </PressGroupContext.Provider>
  );
}
