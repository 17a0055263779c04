import { registerAgentSessionRoutes } from '../agent-sessions';
import { registerChatRoutes } from '../chat';
import { registerContext } from '../context';
import { registerModelRoutes } from '../models';
import { registerSkillRoutes } from '../skills';
import { registerTaskRoutes } from '../tasks';
import type { ServiceContext } from '../server';

import { registerClientVersionRoutes } from './client-version';
import { registerControlRoutes } from './control';
import { registerDownloadRoutes } from './downloads';
import { registerNotificationRoutes } from './notifications';
import { registerRealtimeRoutes } from './realtime';
import { registerIdentityRoutes } from './auth-index';
import { personOfRequest, registerAccountGateRoutes } from './account-gates';
import { registerFeatureFlagRoutes } from './feature-flags';
import { registerInvitationRoutes } from './invitations';
import { registerPresenceRoutes } from './presence';
import { registerSupportRoutes } from './support';
import { registerWorkspaceRoutes } from './workspaces';
import { registerUpdateRoutes } from '../updates';
import { registerNotificationApi } from '../notifications';
import { registerPushRoutes } from '../push';
import { registerSpeechRoutes } from '../speech';

// Every route module registers itself here.
export function registerRoutes(context: ServiceContext): void {
  registerControlRoutes(context);
  registerClientVersionRoutes(context);
  registerSupportRoutes(context);
  registerDownloadRoutes(context);
  registerUpdateRoutes(context, context.updates);
  registerRealtimeRoutes(context);
  const notifications = registerNotificationRoutes(context);
  const identity = registerIdentityRoutes(context);
  notifications.identify = (req) => personOfRequest(identity, req)?.userId;
  registerWorkspaceRoutes(context, identity);
  registerAccountGateRoutes(context, identity);
  registerInvitationRoutes(context, identity);
  registerFeatureFlagRoutes(context, identity);
  registerPresenceRoutes(context, identity);
  // Before the notification routes: their /:id would take /push/token.
  registerPushRoutes(context, identity);
  registerSpeechRoutes(context, identity);
  const chat = registerChatRoutes(context, identity, notifications);
  registerNotificationApi(context.router, context.state, chat);
  registerContext(context, chat);
  const sessions = registerAgentSessionRoutes(context, chat);
  registerTaskRoutes(context, chat, sessions);
  registerModelRoutes(context, chat, sessions);
  registerSkillRoutes(context, chat);
}
