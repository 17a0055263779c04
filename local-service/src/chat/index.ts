import type { IdentityState } from '../auth/identity';
import type { NotificationStreams } from '../routes/notifications';
import { personOfRequest } from '../routes/account-gates';
import { SEEDED_WORKSPACE } from '../routes/workspaces';
import type { ServiceContext } from '../server';

import { registerDraftRoutes } from '../drafts';
import { registerSearchRoutes } from '../search';

import { registerActionRoutes, type ActionSteering } from './actionRoutes';
import { registerChatControlRoutes } from './controlRoutes';
import { registerEmojiRoutes } from './emojiRoutes';
import { registerChatGateway, type ChatRealtime } from './gateway';
import type { ChatContext } from './guard';
import { registerFileRoutes } from './fileRoutes';
import { registerHomeRoutes } from './homeRoutes';
import { registerLayoutRoutes } from './layoutRoutes';
import { registerMemberRoutes } from './memberRoutes';
import { registerMessageRoutes } from './messageRoutes';
import { registerRoomRoutes } from './roomRoutes';
import { registerRoomViewRoutes } from './roomViewRoutes';
import { registerShareRoutes } from './shareRoutes';
import { registerUnreadRoutes } from './unreadRoutes';
import { SEEDED_PEOPLE, seedWorkspace } from './seed';
import { ChatStore } from './store';

// The chat core: rooms, messages and read state of the seeded workspace, in memory. Everyone who signs in is a
// member of the workspace; the seeded team (signed in as SIGNED_IN_EMAIL) carries the history.

export { SIGNED_IN_EMAIL, SEEDED_PEOPLE } from './seed';

export function registerChatRoutes(context: ServiceContext, identity: IdentityState, notifications?: NotificationStreams): ChatContext {
  const { state, router } = context;
  let store: ChatStore;
  let realtime: ChatRealtime | undefined;
  let messages: { reset(): void } | undefined;
  let actions: ActionSteering | undefined;
  const afterReseed: ((store: ChatStore) => void)[] = [];
  const people = () => Array.from(identity.people.values(), (p) => ({ userId: p.userId, name: p.name, email: p.email }));
  const reseed = () => {
    realtime?.reset();
    messages?.reset();
    actions?.reset();
    store = new ChatStore(SEEDED_WORKSPACE.id, people);
    seedWorkspace(store);
    for (const attach of afterReseed) attach(store);
  };
  // Runs after the identity's own reset, which forgets everyone.
  state.onReset(() => {
    for (const person of SEEDED_PEOPLE) identity.addKnownPerson(person);
    reseed();
  });
  const chat: ChatContext = { store: () => store, identity, notify: notifications?.publish, afterReseed };
  context.gateway.identify = (req) => personOfRequest(identity, req)?.userId;
  realtime = registerChatGateway(context.gateway, router, chat);
  chat.announce = realtime.announce;
  messages = registerMessageRoutes(router, chat);
  actions = registerActionRoutes(router, chat);
  // The list sits under /channels/ too and is registered before the rooms' ":roomId" paths.
  registerLayoutRoutes(router, chat);
  registerRoomRoutes(router, chat, actions);
  // Before the member routes: its answers for the shared paths win.
  registerShareRoutes(router, chat);
  registerMemberRoutes(router, chat);
  registerUnreadRoutes(router, chat);
  registerRoomViewRoutes(router, chat, state);
  registerHomeRoutes(router, chat);
  registerSearchRoutes(router, chat);
  registerChatControlRoutes(router, chat, reseed);
  registerFileRoutes(router, state, chat);
  registerEmojiRoutes(router, state, chat, process.env.LOCAL_SERVICE_DATA_DIR || undefined);
  chat.onMessageSent = registerDraftRoutes(router, state, chat).onSend;
  return chat;
}
