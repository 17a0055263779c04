import React from 'react';
import { AppRegistry } from 'react-native';
import { useQuery } from '@tanstack/react-query';

import { apiFetch, versionedPath } from '@/lib/api';
import { IdentityQueryPersistProvider, useInitReactQuery } from '@/lib/query';

// A page that shows one query's data through the persisted query cache.
function ClientVersion() {
  const query = useQuery({
    queryKey: ['client-version'],
    queryFn: () => apiFetch<{ data: unknown }>(versionedPath('/api/client-version')),
  });
  return (
    <main>
      <p id="status">{query.status}</p>
      <pre id="data">{query.data ? JSON.stringify(query.data) : ''}</pre>
    </main>
  );
}

function Page() {
  useInitReactQuery();
  return (
    <IdentityQueryPersistProvider subject="e2e-user">
      <ClientVersion />
    </IdentityQueryPersistProvider>
  );
}

AppRegistry.registerComponent('query-cache', () => Page);
AppRegistry.runApplication('query-cache', { rootTag: document.getElementById('root') });
