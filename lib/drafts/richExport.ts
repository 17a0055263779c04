// The rich editor's copy of its draft: its HTML exported at most once per 2000 ms (later triggers wait for the
// next slot), each export given 3000 ms before the pipeline counts as unhealthy, HTML over 1024000 characters
// refused, and the markdown saved only when the editor can hold it again.

export const RICH_EXPORT_INTERVAL_MS = 2000;
export const RICH_EXPORT_HEALTH_MS = 3000;
export const RICH_EXPORT_MAX_HTML = 1024000;

export interface RichDraftExporterOptions {
  exportHtml(): string | null | Promise<string | null>;
  /** The markdown of the HTML when it is in the editor's subset, else null. */
  toMarkdown(html: string): string | null;
  save(markdown: string): void;
  onHealthChange?(healthy: boolean): void;
  now?(): number;
  timers?: { setTimeout(fn: () => void, ms: number): unknown; clearTimeout(handle: unknown): void };
}

export interface RichDraftExporter {
  trigger(): void;
  /** Exports now what waits for its slot (leaving the scope, the page going away). */
  flush(): Promise<void>;
  readonly healthy: boolean;
  dispose(): void;
}

export function createRichDraftExporter(options: RichDraftExporterOptions): RichDraftExporter {
  const now = options.now ?? (() => Date.now());
  const timers = options.timers ?? { setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms), clearTimeout: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>) };
  let last = -Infinity;
  let timer: unknown = null;
  let running: Promise<void> | null = null;
  let waiting = false;
  let healthy = true;
  let disposed = false;

  const setHealthy = (next: boolean) => {
    if (healthy === next) return;
    healthy = next;
    options.onHealthChange?.(next);
  };

  const run = (): Promise<void> => {
    if (running) {
      waiting = true;
      return running;
    }
    last = now();
    running = (async () => {
      let timedOut = false;
      const guard = timers.setTimeout(() => {
        timedOut = true;
        setHealthy(false);
      }, RICH_EXPORT_HEALTH_MS);
      try {
        const html = await options.exportHtml();
        if (timedOut || disposed || html === null || html.length > RICH_EXPORT_MAX_HTML) return;
        setHealthy(true);
        const markdown = options.toMarkdown(html);
        if (markdown !== null) options.save(markdown);
      } catch {
        setHealthy(false);
      } finally {
        timers.clearTimeout(guard);
      }
    })().finally(() => {
      running = null;
      // An unhealthy pipeline holds the rich send back: try again at the next slot so it can recover.
      if (!healthy) waiting = true;
      if (waiting && !disposed) {
        waiting = false;
        trigger();
      }
    });
    return running;
  };

  const trigger = () => {
    if (disposed || timer) return;
    if (running) {
      waiting = true;
      return;
    }
    const wait = last + RICH_EXPORT_INTERVAL_MS - now();
    if (wait <= 0) {
      void run();
      return;
    }
    timer = timers.setTimeout(() => {
      timer = null;
      void run();
    }, wait);
  };

  return {
    trigger,
    flush: () => {
      if (timer) {
        timers.clearTimeout(timer);
        timer = null;
        return run();
      }
      return running ?? Promise.resolve();
    },
    get healthy() {
      return healthy;
    },
    dispose: () => {
      disposed = true;
      if (timer) timers.clearTimeout(timer);
      timer = null;
    },
  };
}
