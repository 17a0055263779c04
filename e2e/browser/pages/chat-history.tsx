import React, { useEffect } from 'react';
import { AppRegistry } from 'react-native';
import { useSnapshot } from 'valtio';

import { setTokenGetter } from '@/lib/api';
import { useChatMessages } from '@/lib/chat';
import { channelChatTarget, getOrCreateMessageStore } from '@/lib/messages';
import { IdentityQueryPersistProvider, useInitReactQuery } from '@/lib/query';

// A page that reads one room's history through useChatMessages over the persisted query cache. The test hands it
// a token and steers it through window.__chat.

interface ChatProbe {
  fetchPreviousPage(): Promise<unknown>;
  fetchNextPage(): Promise<unknown>;
}

declare global {
  interface Window {
    __chatToken?: string;
    __chat: ChatProbe;
  }
}

const query = new URLSearchParams(window.location.search);
const roomId = query.get('room') ?? '';
const anchor = query.get('anchor') || undefined;
const target = channelChatTarget(roomId);
setTokenGetter(async () => window.__chatToken ?? null);

function History() {
  const history = useChatMessages({ target, anchorMessageId: anchor });
  const store = useSnapshot(getOrCreateMessageStore(roomId));
  const stored = history.messageIds.filter((id) => store[id]?.content?.length).length;
  useEffect(() => {
    window.__chat = { fetchPreviousPage: () => history.fetchPreviousPage(), fetchNextPage: () => history.fetchNextPage() };
  }, [history]);
  const busy = history.isFetchingPreviousPage || history.isFetchingNextPage || history.isFetching;
  return (
    <main>
      <p id="state">{history.isError ? 'error' : history.isLoading || !history.data ? 'loading' : busy ? 'fetching' : 'idle'}</p>
      <p id="previous">{String(history.hasPreviousPage)}</p>
      <p id="next">{String(history.hasNextPage)}</p>
      <p id="stored">{stored}</p>
      <pre id="ids">{JSON.stringify(history.messageIds)}</pre>
    </main>
  );
}

function Page() {
  useInitReactQuery();
  return (
    <IdentityQueryPersistProvider subject="e2e-chat-history">
      <History />
    </IdentityQueryPersistProvider>
  );
}

AppRegistry.registerComponent('chat-history', () => Page);
AppRegistry.runApplication('chat-history', { rootTag: document.getElementById('root') });
