import React, { createContext, useContext, useEffect, useId, useMemo, type ReactNode } from 'react';
import { proxy, ref, useSnapshot } from 'valtio';

// Named hosts that render content mounted elsewhere in the tree: modals, tooltips and menus draw above the page.

type Entry = { key: string; node: ReactNode };

// Each host's entries, replaced whole on every change; the nodes are React's, so the lists are kept as refs.
type Hosts = Record<string, Entry[]>;

class PortalRegistry {
  readonly hosts = proxy<Hosts>({});

  mount(host: string, key: string, node: ReactNode) {
    const current = this.hosts[host] ?? [];
    const list = current.filter((e) => e.key !== key);
    const existing = current.findIndex((e) => e.key === key);
    if (existing >= 0) list.splice(existing, 0, { key, node });
    else list.push({ key, node });
    this.hosts[host] = ref(list);
  }

  unmount(host: string, key: string) {
    const list = this.hosts[host];
    if (!list) return;
    this.hosts[host] = ref(list.filter((e) => e.key !== key));
  }
}

const PortalContext = createContext<PortalRegistry | null>(null);
const EMPTY: Entry[] = [];
const NO_HOSTS = proxy<Hosts>({});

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
  // The lists are refs, which a snapshot hands back as they are.
  const hosts = useSnapshot(registry?.hosts ?? NO_HOSTS, { sync: true }) as Readonly<Hosts>;
  const entries = hosts[name] ?? EMPTY;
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
