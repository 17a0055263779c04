// The router hooks for a test page mounted outside any navigator: the page always has focus and goes nowhere.
// Routes it is asked to open are kept for the test to read.

export const routerCalls: { method: string; href: unknown }[] = [];

const router = {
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
export const useRouter = () => router;
export const useGlobalSearchParams = () => ({});
export const useLocalSearchParams = () => ({});
export const usePathname = () => '/';
