import React, { createContext, useContext, useEffect, useId, useMemo, useSyncExternalStore, type ReactNode } from 'react';

// Named hosts that render content mounted elsewhere in the tree: modals, tooltips and menus draw above the page.

type Entry = { key: string; node: ReactNode };

class PortalRegistry {
  private hosts = new Map<string, Entry[]>();
  private listeners = new Set<() => void>();
  private snapshots = new Map<string, Entry[]>();

  mount(host: string, key: string, node: ReactNode) {
    const list = (this.hosts.get(host) ?? []).filter((e) => e.key !== key);
    const existing = this.hosts.get(host)?.findIndex((e) => e.key === key) ?? -1;
    if (existing >= 0) list.splice(existing, 0, { key, node });
    else list.push({ key, node });
    this.hosts.set(host, list);
    this.snapshots.delete(host);
    this.emit();
  }

  unmount(host: string, key: string) {
    const list = this.hosts.get(host);
    if (!list) return;
    this.hosts.set(host, list.filter((e) => e.key !== key));
    this.snapshots.delete(host);
    this.emit();
  }

  entries(host: string): Entry[] {
    let snap = this.snapshots.get(host);
    if (!snap) {
      snap = this.hosts.get(host) ?? [];
      this.snapshots.set(host, snap);
    }
    return snap;
  }

  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private emit() {
    for (const l of Array.from(this.listeners)) l();
  }
}

const PortalContext = createContext<PortalRegistry | null>(null);
const EMPTY: Entry[] = [];

export const ROOT_PORTAL_HOST = 'root';

export function PortalProvider({ children, rootHostName = ROOT_PORTAL_HOST }: { children?: ReactNode; rootHostName?: string }) {
  const registry = useMemo(() => new PortalRegistry(), []);
  return (
    <PortalContext.Provider value={registry}>
      {children}
      <PortalHost name={rootHostName} />
    </PortalContext.Provider>
  );
}

export function PortalHost({ name }: { name: string }) {
  const registry = useContext(PortalContext);
  const entries = useSyncExternalStore(
    registry?.subscribe ?? (() => () => undefined),
    () => (registry ? registry.entries(name) : EMPTY),
    () => EMPTY,
  );
  return (
    <>
      {entries.map((e) => (
        <React.Fragment key={e.key}>{e.node}</React.Fragment>
      ))}
    </>
  );
}

/** Renders its children in the named host (in place when there is no portal provider). */
export function Portal({ hostName, children }: { hostName: string; children?: ReactNode }) {
  const registry = useContext(PortalContext);
  const key = useId();
  useEffect(() => {
    if (!registry) return;
    registry.mount(hostName, key, children);
  });
  useEffect(() => {
    if (!registry) return;
    return () => registry.unmount(hostName, key);
  }, [registry, hostName, key]);
  return registry ? null : <>{children}</>;
}

export const PROTECTED_OVERLAY_PROVIDER_NAME = 'protected-overlay-provider';
export const PUBLIC_OVERLAY_PROVIDER_NAME = 'public-overlay-provider';

const OverlayHostContext = createContext<string>(PROTECTED_OVERLAY_PROVIDER_NAME);

/** The host into which overlays opened below render; each modal names its own. */
export function OverlayHostProvider({ name, children, withHost = true }: { name: string; children?: ReactNode; withHost?: boolean }) {
  return (
    <OverlayHostContext.Provider value={name}>
      {children}
      {withHost ? <PortalHost name={name} /> : null}
    </OverlayHostContext.Provider>
  );
}

export function useOverlayHostName(): string {
  return useContext(OverlayHostContext);
}
