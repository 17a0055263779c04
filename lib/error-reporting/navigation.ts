// Navigation spans for the router's navigation container. The browser SDK has no integration for the router, so
// this one starts the browser tracing integration's navigation spans itself: one per dispatched navigation
// action, named after the route it lands on, with the time to the first frame of the new route measured, and
// back navigations that did nothing worth a span dropped.

export interface NavigationRouteLike {
  key?: string;
  name: string;
}

export interface NavigationContainerLike {
  addListener(type: 'state' | '__unsafe_action__', callback: (event: { data?: unknown }) => void): () => void;
  getCurrentRoute(): NavigationRouteLike | undefined;
  isReady?(): boolean;
}

/** One navigation span as the SDK side hands it over. */
export interface NavigationSpanHandle {
  /** Names the span after the route reached and records where it came from. */
  land(route: NavigationRouteLike, previous: NavigationRouteLike | undefined): void;
  /** Records the time from the action to the first frame of the new route. */
  markInitialDisplay(): void;
  /** The action led nowhere new: the span is not reported. */
  discard(): void;
}

export interface NavigationTracer {
  start(options: { back: boolean; ignoreEmptyBack: boolean }): NavigationSpanHandle | undefined;
}

export interface NavigationIntegrationOptions {
  enableTimeToInitialDisplay: boolean;
  ignoreEmptyBackNavigationTransactions: boolean;
}

const BACK_ACTIONS = new Set(['GO_BACK', 'POP', 'POP_TO_TOP']);

function actionType(data: unknown): string | undefined {
  const action = (data as { action?: { type?: unknown } } | undefined)?.action;
  return typeof action?.type === 'string' ? action.type : undefined;
}

const nextFrame = (run: () => void) => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => run());
  else setTimeout(run, 0);
};

export class NavigationIntegration {
  readonly name = 'ReactNavigation';
  private container: NavigationContainerLike | null = null;
  private tracer: NavigationTracer | null = null;
  private pending: NavigationSpanHandle | undefined;
  private current: NavigationRouteLike | undefined;
  private unsubscribe: (() => void) | null = null;

  constructor(readonly options: NavigationIntegrationOptions) {}

  /** The root layout hands over its navigation container; returns the clean-up for the layout's effect. */
  registerNavigationContainer(container: NavigationContainerLike | null | undefined): () => void {
    this.unsubscribe?.();
    this.container = container ?? null;
    if (!container) return () => undefined;
    this.current = this.readRoute();
    const offAction = container.addListener('__unsafe_action__', (event) => this.onAction(actionType(event.data)));
    const offState = container.addListener('state', () => this.onState());
    const unsubscribe = () => {
      offAction();
      offState();
      if (this.unsubscribe === unsubscribe) this.unsubscribe = null;
    };
    this.unsubscribe = unsubscribe;
    return unsubscribe;
  }

  /** Called once the SDK has started; before that, navigations are not traced. */
  attach(tracer: NavigationTracer): void {
    this.tracer = tracer;
  }

  private readRoute(): NavigationRouteLike | undefined {
    const container = this.container;
    if (!container || (container.isReady && !container.isReady())) return undefined;
    try {
      return container.getCurrentRoute();
    } catch {
      return undefined;
    }
  }

  private onAction(type: string | undefined): void {
    if (!this.tracer) return;
    // An action that never changed the route leaves its span behind; the next one replaces it.
    this.pending?.discard();
    this.pending = this.tracer.start({
      back: type !== undefined && BACK_ACTIONS.has(type),
      ignoreEmptyBack: this.options.ignoreEmptyBackNavigationTransactions,
    });
  }

  private onState(): void {
    const route = this.readRoute();
    const previous = this.current;
    const span = this.pending;
    this.pending = undefined;
    if (!route) return;
    this.current = route;
    if (!span) return;
    if (previous && previous.key !== undefined && previous.key === route.key) {
      span.discard();
      return;
    }
    span.land(route, previous);
    if (this.options.enableTimeToInitialDisplay) nextFrame(() => span.markInitialDisplay());
  }
}
