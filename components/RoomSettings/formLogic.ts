import { EChannelMembershipPolicy, EChannelVisibility, type ChannelAccessSchema, type RoomMeta } from '@/lib/rooms';

// The room settings form as data: its state from the room, the visibility/policy rule, the conversion labels, and
// which requests a save sends in which order. Kept apart from the screen so the rules are tested without rendering.

export type Translate = (key: string, defaultValue: string, options?: Record<string, unknown>) => string;

export const PRIVATE_CHANNEL_TYPE = 'CHANNEL';

export interface RoomSettingsValues {
  repliesEnabled: boolean;
  /** The chosen default model key; "" follows the default. */
  modelKey: string;
  conversationType: string;
  visibility: string;
  membershipPolicy: string;
  channelName: string;
}

/** The room's own visibility and policy win over the schema's; without either, members-only and subscribers-only. */
export function currentAccess(meta: { visibility?: unknown; membershipPolicy?: unknown } | undefined, schema: ChannelAccessSchema | undefined) {
  const own = (value: unknown) => (typeof value === 'string' && value ? value : null);
  return {
    visibility: own(meta?.visibility) ?? schema?.visibility.current ?? EChannelVisibility.MembersOnly,
    membershipPolicy: own(meta?.membershipPolicy) ?? schema?.membershipPolicy.current ?? EChannelMembershipPolicy.SubscribersOnly,
  };
}

export function roomTypeOf(meta: Pick<RoomMeta, 'type' | 'isDm' | 'isThread'> | undefined): string {
  if (typeof meta?.type === 'string' && meta.type) return meta.type.toUpperCase();
  if (meta?.isDm) return 'DM';
  if (meta?.isThread) return 'THREAD';
  return PRIVATE_CHANNEL_TYPE;
}

export function valuesFromRoom(
  meta: RoomMeta | undefined,
  schema: ChannelAccessSchema | undefined,
  storedModelKey: string,
  repliesEnabled: boolean,
): RoomSettingsValues {
  const access = currentAccess(meta, schema);
  return {
    repliesEnabled,
    modelKey: storedModelKey,
    conversationType: roomTypeOf(meta),
    visibility: access.visibility,
    membershipPolicy: access.membershipPolicy,
    channelName: (typeof meta?.displayName === 'string' && meta.displayName) || meta?.name || '',
  };
}

export function allowedPolicies(schema: ChannelAccessSchema | undefined, visibility: string): string[] {
  return schema?.visibility.options.find((one) => one.value === visibility)?.allowedMembershipPolicies ?? [];
}

/** A new visibility keeps the policy when it allows it, else takes its first allowed one (subscribers-only when none). */
export function snapPolicy(schema: ChannelAccessSchema | undefined, visibility: string, policy: string): string {
  const allowed = allowedPolicies(schema, visibility);
  if (allowed.includes(policy)) return policy;
  return allowed[0] ?? EChannelMembershipPolicy.SubscribersOnly;
}

export function showVisibilityField(schema: ChannelAccessSchema | undefined): boolean {
  return !!schema?.editable.visibility && schema.visibility.options.length > 1;
}

export function showMembershipField(schema: ChannelAccessSchema | undefined, visibility: string): boolean {
  return !!schema?.editable.membershipPolicy && allowedPolicies(schema, visibility).length > 1;
}

/** The current type first, then the conversions, each once; nothing when the type cannot change. */
export function conversationTypeChoices(schema: ChannelAccessSchema | undefined, currentType: string): string[] {
  if (!schema?.editable.type || schema.typeConversions.length === 0) return [];
  return [...new Set([currentType, ...schema.typeConversions.map((one) => one.toUpperCase())])];
}

export function conversationTypeLabel(type: string, t: Translate): string {
  switch (type) {
    case 'DM':
      return t('rooms:settings.type.dm', 'Direct message');
    case 'THREAD':
      return t('rooms:settings.type.thread', 'Thread');
    case PRIVATE_CHANNEL_TYPE:
      return t('rooms:settings.type.privateChannel', 'Private channel');
    default:
      return type
        .split(/[_\s]+/)
        .filter(Boolean)
        .map((word) => (word.toUpperCase() === 'WORKSPACE' ? t('rooms:settings.type.team', 'Team') : word.charAt(0).toUpperCase() + word.slice(1).toLowerCase()))
        .join(' ');
  }
}

/** Converting a direct message into a private channel asks for the channel's name. */
export function needsChannelName(originalType: string, values: Pick<RoomSettingsValues, 'conversationType'>): boolean {
  return originalType === 'DM' && values.conversationType === PRIVATE_CHANNEL_TYPE;
}

export interface SavePlan {
  meta?: Record<string, unknown>;
  convert?: { type: string; name: string };
  remoteDefault?: boolean;
}

export interface SavePlanInput {
  original: RoomSettingsValues;
  values: RoomSettingsValues;
  originalType: string;
  schema: ChannelAccessSchema | undefined;
  /** The room default's update from the models rules: undefined when it does not change. */
  modelUpdate: string | null | undefined;
  remoteDefaultChanged?: boolean;
}

/** What a save sends: only what changed. Nothing at all when nothing changed. */
export function planSave({ original, values, originalType, schema, modelUpdate, remoteDefaultChanged }: SavePlanInput): SavePlan {
  const meta: Record<string, unknown> = {};
  if (values.repliesEnabled !== original.repliesEnabled) meta.repliesEnabled = values.repliesEnabled;
  if (modelUpdate !== undefined) meta.model = modelUpdate;
  if (schema?.editable.visibility && values.visibility !== original.visibility) meta.visibility = values.visibility;
  if (values.membershipPolicy !== original.membershipPolicy) meta.membershipPolicy = values.membershipPolicy;
  const plan: SavePlan = {};
  if (Object.keys(meta).length) plan.meta = meta;
  if (values.conversationType !== originalType && values.conversationType === PRIVATE_CHANNEL_TYPE) {
    plan.convert = { type: PRIVATE_CHANNEL_TYPE, name: values.channelName.trim() };
  }
  if (remoteDefaultChanged) plan.remoteDefault = true;
  return plan;
}

export function isEmptyPlan(plan: SavePlan): boolean {
  return !plan.meta && !plan.convert && !plan.remoteDefault;
}

export interface SaveSteps {
  updateMeta: (changes: Record<string, unknown>) => Promise<unknown>;
  convert: (request: { type: string; name: string }) => Promise<unknown>;
  saveRemoteDefault?: () => Promise<unknown>;
}

/**
 * Sends the plan in order: meta, conversion, remote default. The three are not atomic; a failure stops the rest and
 * a retry sends again from the first (the meta update sets values, so sending it twice changes nothing more).
 */
export async function runSave(plan: SavePlan, steps: SaveSteps): Promise<void> {
  if (plan.meta) await steps.updateMeta(plan.meta);
  if (plan.convert) await steps.convert(plan.convert);
  if (plan.remoteDefault && steps.saveRemoteDefault) await steps.saveRemoteDefault();
}

export function saveErrorText(error: unknown, t: Translate): string {
  const message = error instanceof Error ? error.message.trim() : '';
  return message || t('rooms:settings.saveFailed', 'Something went wrong. Please try again.');
}

/** A save error shows in the panel's footer while its screen is focused; otherwise a toast says it. */
export function saveErrorPlacement(screenFocused: boolean): 'footer' | 'toast' {
  return screenFocused ? 'footer' : 'toast';
}
