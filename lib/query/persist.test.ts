import type { PersistedClient } from '@tanstack/react-query-persist-client';

import { serializeInSlices } from './persist';

const query = (i: number) => ({
  queryKey: ['messages', 'rawMessagesV2', `room-${i}`, null, false, 'before', null],
  queryHash: `h${i}`,
  state: { data: { messages: [{ id: `m${i}`, text: 'line "one"\nqueries \u0000 ✓' }] }, dataUpdatedAt: i, status: 'success' },
});

function client(count: number): PersistedClient {
  return {
    timestamp: 1,
    buster: '1-2-alex',
    clientState: { mutations: [{ state: { variables: { text: '"\\u0000queries"' } } }], queries: Array.from({ length: count }, (_, i) => query(i)) },
  } as unknown as PersistedClient;
}

describe('serializeInSlices', () => {
  it.each([0, 1, 7])('writes the same text as JSON.stringify for %i queries, yielding between them', async (count) => {
    const cache = client(count);
    const text = await serializeInSlices(cache, 0);
    expect(text).toBe(JSON.stringify(cache));
  });
});
