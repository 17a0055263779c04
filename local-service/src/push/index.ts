import { BadRequest, readJson, sendError, sendJson } from '../http';
import type { ServiceContext } from '../server';
import type { IdentityState } from '../auth/identity';
import { personOfRequest } from '../routes/account-gates';

// Push tokens of the browsers that registered for web push, per person. Nothing is ever sent to them here: the
// local service has no messaging service behind it; tests read the registrations back.

export const PUSH_TOKEN_PATH = '/api/v1/notifications/push/token';
export const DEVICE_PLATFORMS = ['WEB', 'ANDROID', 'IOS', 'LINUX', 'MACOS'] as const;
const MAX_TOKEN_LENGTH = 4096;

export interface PushTokenRecord {
  push_token: string;
  device_platform: (typeof DEVICE_PLATFORMS)[number];
  updated_at: string;
}

function tokenOf(body: Record<string, unknown>): string {
  const token = body.push_token;
  if (typeof token !== 'string' || token.trim() === '') throw new BadRequest('push_token is required');
  if (token.length > MAX_TOKEN_LENGTH) throw new BadRequest('push_token is too long');
  return token;
}

function bodyOf(value: unknown): Record<string, unknown> {
  if (!value || typeof value !== 'object' || Array.isArray(value)) throw new BadRequest('a JSON object is required');
  return value as Record<string, unknown>;
}

export function registerPushRoutes({ state, router }: ServiceContext, identity: IdentityState): void {
  // person's user id -> token -> its registration
  const tokens = new Map<string, Map<string, PushTokenRecord>>();
  state.onReset(() => tokens.clear());

  const signedIn = (ctx: { req: Parameters<typeof personOfRequest>[1]; res: Parameters<typeof sendError>[0] }) => {
    const person = personOfRequest(identity, ctx.req);
    if (!person) sendError(ctx.res, 401, { error: 'Please log in again.', code: 'invalid_token' });
    return person;
  };

  router.put(PUSH_TOKEN_PATH, async (ctx) => {
    const person = signedIn(ctx);
    if (!person) return;
    const body = bodyOf(await readJson(ctx.req));
    const pushToken = tokenOf(body);
    const platform = body.device_platform;
    if (typeof platform !== 'string' || !(DEVICE_PLATFORMS as readonly string[]).includes(platform)) {
      throw new BadRequest(`device_platform must be one of ${DEVICE_PLATFORMS.join(', ')}`);
    }
    const mine = tokens.get(person.userId) ?? new Map<string, PushTokenRecord>();
    // A token belongs to one person: registering it again under someone else moves it.
    for (const [owner, theirs] of tokens) if (owner !== person.userId) theirs.delete(pushToken);
    mine.set(pushToken, { push_token: pushToken, device_platform: platform as PushTokenRecord['device_platform'], updated_at: new Date().toISOString() });
    tokens.set(person.userId, mine);
    sendJson(ctx.res, 200, { success: true });
  });

  router.delete(PUSH_TOKEN_PATH, async (ctx) => {
    const person = signedIn(ctx);
    if (!person) return;
    const pushToken = tokenOf(bodyOf(await readJson(ctx.req)));
    tokens.get(person.userId)?.delete(pushToken);
    sendJson(ctx.res, 200, { success: true });
  });

  // ---- control: what a person has registered
  router.get('/__local/push/tokens', ({ res, url }) => {
    const userId = url.searchParams.get('user_id') ?? '';
    sendJson(res, 200, { tokens: [...(tokens.get(userId)?.values() ?? [])] });
  });
}
