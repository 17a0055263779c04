import { readJson, sendJson } from '../http';
import type { ServiceContext } from '../server';

// The public client-version record: which identity provider to use and which app versions are supported.
export interface ClientVersionRecord {
  auth_provider: string;
  workos_client_id: string;
  min_supported_version: Record<string, string>;
  latest_version: Record<string, string>;
  update_links: Record<string, { deep_link: string; web_link: string }>;
}

export const DEFAULT_CLIENT_VERSION: ClientVersionRecord = {
  auth_provider: 'workos',
  workos_client_id: 'client_local',
  min_supported_version: { windows: '1.0.0', macos: '1.0.0' },
  latest_version: { windows: '1.243.1', macos: '1.243.1' },
  update_links: {},
};

export function registerClientVersionRoutes({ state, router }: ServiceContext): void {
  let record: ClientVersionRecord = structuredClone(DEFAULT_CLIENT_VERSION);
  state.onReset(() => {
    record = structuredClone(DEFAULT_CLIENT_VERSION);
  });
  router.get('/api/v1/client-version', ({ res }) => sendJson(res, 200, { data: record }));
  // Tests switch the record through the control surface.
  router.put('/__local/client-version', async ({ req, res }) => {
    const patch = (await readJson<Partial<ClientVersionRecord>>(req)) ?? {};
    record = { ...record, ...patch };
    sendJson(res, 200, { data: record });
  });
}
