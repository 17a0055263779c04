// A matchMedia for jsdom: evaluates width queries against a settable viewport and the reduced-motion flag.
type Listener = () => void;

const state = { width: 1024, reducedMotion: false, dark: false };
const listeners = new Set<Listener>();

function evaluate(query: string): boolean {
  return query
    .split(/\s+and\s+/)
    .every((part) => {
      const max = /\(max-width:\s*(\d+)px\)/.exec(part);
      if (max) return state.width <= Number(max[1]);
      const min = /\(min-width:\s*(\d+)px\)/.exec(part);
      if (min) return state.width >= Number(min[1]);
      if (/prefers-reduced-motion:\s*reduce/.test(part)) return state.reducedMotion;
      if (/prefers-color-scheme:\s*dark/.test(part)) return state.dark;
      return false;
    });
}

export function installMatchMedia(): void {
  Object.defineProperty(window, 'matchMedia', {
    configurable: true,
    writable: true,
    value: (query: string) => ({
      get matches() {
        return evaluate(query);
      },
      media: query,
      onchange: null,
      addEventListener: (_: string, l: Listener) => listeners.add(l),
      removeEventListener: (_: string, l: Listener) => listeners.delete(l),
      addListener: (l: Listener) => listeners.add(l),
      removeListener: (l: Listener) => listeners.delete(l),
      dispatchEvent: () => true,
    }),
  });
}

export function setMedia(next: Partial<typeof state>): void {
  Object.assign(state, next);
  Object.defineProperty(window, 'innerWidth', { configurable: true, value: state.width });
  for (const l of Array.from(listeners)) l();
}
