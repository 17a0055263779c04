// The router hooks for a test page mounted outside any navigator: the page always has focus and goes nowhere.
// Routes it is asked to open are kept for the test to read.
import { useEffect, type EffectCallback } from 'react';

export const routerCalls: { method: string; href: unknown }[] = [];

export const router = {
  push: (href: unknown) => routerCalls.push({ method: 'push', href }),
  replace: (href: unknown) => routerCalls.push({ method: 'replace', href }),
  back: () => routerCalls.push({ method: 'back', href: null }),
  navigate: (href: unknown) => routerCalls.push({ method: 'navigate', href }),
  canGoBack: () => false,
  setParams: () => {},
  dismiss: () => {},
  dismissAll: () => {},
};

export const useIsFocused = () => true;
// Always focused: the effect runs on mount and again when its callback changes, as on a focus.
export const useFocusEffect = (effect: EffectCallback) => useEffect(effect, [effect]);
export const useRouter = () => router;
export const useGlobalSearchParams = () => ({});
export const useLocalSearchParams = () => ({});
export const usePathname = () => '/';
