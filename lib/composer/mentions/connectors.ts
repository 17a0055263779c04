import { isAllowedIconUrl, isHttpUrl } from '@/lib/markdown';
import { isAppLink } from '@/lib/platform';

import { toConnectorLabel } from './triggers';

// The slash menu's connector part: custom tool-server connections and integrations, filtered by the keyword and
// ordered, and the rows of them that can be chosen. The catalogues come from the connectors area through a port
// that lists nothing until it is installed.

export interface CustomMcpConnection {
  id: string;
  name: string;
  url: string;
  kind: 'app' | 'custom';
  enabled: boolean;
  trusted: boolean;
  /** Set when the connection belongs to a plugin: then it must also be connected. */
  pluginId?: string | null;
  connected?: boolean;
  iconUrl?: string | null;
  /** The connector's own page, opened from a mention of it. */
  detailsUrl?: string | null;
}

export interface IntegrationConnector {
  id: string;
  name: string;
  unhealthy?: boolean;
  iconUrl?: string | null;
  detailsUrl?: string | null;
}

export interface Integration {
  id: string;
  name: string;
  connectors: IntegrationConnector[];
}

export interface ConnectorCatalog {
  customMcp: CustomMcpConnection[];
  integrations: Integration[];
  /** The custom connections could not be loaded. */
  customMcpFailed?: boolean;
  retryCustomMcp?(): void;
}

export interface ConnectorCatalogPort {
  useCatalog(enabled: boolean): ConnectorCatalog;
}

const EMPTY_CATALOG: ConnectorCatalog = { customMcp: [], integrations: [] };
let catalogPort: ConnectorCatalogPort = { useCatalog: () => EMPTY_CATALOG };

export function setConnectorCatalogPort(port: ConnectorCatalogPort | null): void {
  catalogPort = port ?? { useCatalog: () => EMPTY_CATALOG };
}

export function useConnectorCatalog(enabled: boolean): ConnectorCatalog {
  return catalogPort.useCatalog(enabled);
}

const kindText = (kind: CustomMcpConnection['kind']) => (kind === 'app' ? 'app' : 'custom mcp');

export function visibleCustomMcp(list: readonly CustomMcpConnection[], keyword: string): CustomMcpConnection[] {
  const word = keyword.toLowerCase();
  return list
    .filter((c) => c.enabled && c.trusted && (!c.pluginId || c.connected === true))
    .filter((c) => `${c.name} ${c.url} ${kindText(c.kind)}`.toLowerCase().includes(word))
    .sort((a, b) => a.name.localeCompare(b.name));
}

/** 0: has a connector that is not unhealthy; 1: only unhealthy ones; 2: none. */
export function integrationState(integration: Integration): 0 | 1 | 2 {
  if (integration.connectors.length === 0) return 2;
  return integration.connectors.some((c) => !c.unhealthy) ? 0 : 1;
}

export function visibleIntegrations(list: readonly Integration[], keyword: string): Integration[] {
  const word = keyword.toLowerCase();
  return list
    .filter((i) => i.name.toLowerCase().includes(word))
    .sort((a, b) => integrationState(a) - integrationState(b) || a.name.localeCompare(b.name));
}

export type ConnectorRow =
  | { kind: 'mcp'; id: string; name: string; connection: CustomMcpConnection; selectable: true }
  | { kind: 'connector'; id: string; name: string; integration: Integration; selectable: true }
  | { kind: 'group'; id: string; name: string; integration: Integration; expanded: boolean; selectable: false }
  | { kind: 'add' | 'reconnect'; id: string; name: string; integration: Integration; selectable: false };

/** The rows shown, in order; `expanded` names the integrations with several connectors that the user opened. */
export function connectorRows(catalog: ConnectorCatalog, keyword: string, expanded: ReadonlySet<string>): ConnectorRow[] {
  const rows: ConnectorRow[] = visibleCustomMcp(catalog.customMcp, keyword).map((connection) => ({
    kind: 'mcp',
    id: connection.id,
    name: toConnectorLabel(connection.name),
    connection,
    selectable: true,
  }));
  for (const integration of visibleIntegrations(catalog.integrations, keyword)) {
    const state = integrationState(integration);
    const healthy = integration.connectors.filter((c) => !c.unhealthy);
    if (state === 2) rows.push({ kind: 'add', id: integration.id, name: integration.name, integration, selectable: false });
    else if (state === 1) rows.push({ kind: 'reconnect', id: integration.id, name: integration.name, integration, selectable: false });
    else if (integration.connectors.length === 1) {
      rows.push({ kind: 'connector', id: healthy[0].id, name: toConnectorLabel(integration.name), integration, selectable: true });
    } else {
      const open = expanded.has(integration.id);
      rows.push({ kind: 'group', id: integration.id, name: integration.name, integration, expanded: open, selectable: false });
      if (open) {
        for (const connector of healthy) {
          rows.push({ kind: 'connector', id: connector.id, name: toConnectorLabel(`${integration.name} (${connector.name})`), integration, selectable: true });
        }
      }
    }
  }
  return rows;
}

/** What a connector mention shows beside its label; only addresses that are safe to load or follow. */
export interface ConnectorMentionTarget {
  iconUrl?: string;
  detailsUrl?: string;
}

function followableDetailsUrl(url: string | null | undefined): string | undefined {
  const trimmed = url?.trim();
  if (!trimmed || /[\u0000-\u001f\u007f\\]/.test(trimmed)) return undefined;
  if (isHttpUrl(trimmed)) return trimmed;
  const appRoute = trimmed.startsWith('/') && !trimmed.startsWith('//');
  return appRoute && isAppLink(trimmed) ? trimmed : undefined;
}

function loadableIconUrl(url: string | null | undefined): string | undefined {
  const trimmed = url?.trim();
  return trimmed && isAllowedIconUrl(trimmed) ? trimmed : undefined;
}

/** The catalogue entry a connector mention names: a custom connection, else an integration's connector. */
export function findConnectorMentionTarget(catalog: ConnectorCatalog, id: string): ConnectorMentionTarget | undefined {
  if (!id) return undefined;
  const entry: { iconUrl?: string | null; detailsUrl?: string | null } | undefined =
    catalog.customMcp.find((c) => c.id === id) ?? catalog.integrations.flatMap((i) => i.connectors).find((c) => c.id === id);
  if (!entry) return undefined;
  return { iconUrl: loadableIconUrl(entry.iconUrl), detailsUrl: followableDetailsUrl(entry.detailsUrl) };
}
