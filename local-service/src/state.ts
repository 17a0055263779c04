// In-memory state of the local service. Route modules register what /__local/reset puts back.

export interface RequestRecord {
  method: string;
  path: string;
  // the query string with its "?", or empty
  query: string;
  status: number;
  at: number;
  // Whether the request carried credentials, never the credentials themselves.
  auth: 'bearer' | 'other' | 'none';
  cookies: boolean;
}

export interface ErrorMode {
  method?: string;
  path: string;
  status: number;
  body?: Record<string, unknown>;
  remaining: number;
}

export class ServiceState {
  requests: RequestRecord[] = [];
  errorModes: ErrorMode[] = [];
  private resetters: (() => void)[] = [];

  onReset(resetter: () => void): void {
    this.resetters.push(resetter);
    resetter();
  }

  reset(): void {
    this.requests = [];
    this.errorModes = [];
    for (const resetter of this.resetters) resetter();
  }

  counters(): Record<string, number> {
    const counts: Record<string, number> = {};
    for (const { method, path } of this.requests) {
      const key = `${method} ${path}`;
      counts[key] = (counts[key] ?? 0) + 1;
    }
    return counts;
  }

  // The first error mode that matches a request, used up by one.
  takeErrorMode(method: string, path: string): ErrorMode | undefined {
    const mode = this.errorModes.find(
      (m) => m.remaining > 0 && (!m.method || m.method === method) && (m.path === path || (m.path.endsWith('*') && path.startsWith(m.path.slice(0, -1)))),
    );
    if (mode) mode.remaining -= 1;
    this.errorModes = this.errorModes.filter((m) => m.remaining > 0);
    return mode;
  }
}
