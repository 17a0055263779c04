// Who may do what on a row of the members list. Kept apart from the dialog so the rules read as one table.

export type MemberRole = 'OWNER' | 'ADMIN' | 'MEMBER' | 'GUEST';

const RANK: Record<MemberRole, number> = { OWNER: 3, ADMIN: 2, MEMBER: 1, GUEST: 0 };

export function normalizeMemberRole(role: unknown): MemberRole | null {
  const upper = typeof role === 'string' ? role.toUpperCase() : '';
  return upper in RANK ? (upper as MemberRole) : null;
}

/** At least `role`; an unknown role is nothing. */
export function atLeast(role: MemberRole | null | undefined, least: MemberRole): boolean {
  return !!role && RANK[role] >= RANK[least];
}

export interface RowMember {
  userId: string;
  role: MemberRole | null;
  isInvitation: boolean;
  invitedBy?: string | null;
  // A member of the room's workspace (not someone from outside it), and able to act there.
  isWorkspaceMember: boolean;
  isBlocked?: boolean;
  isDeactivated?: boolean;
}

export interface RowContext {
  currentUserId: string | null;
  currentRole: MemberRole | null;
  ownership?: { canTransfer: boolean; canRecover: boolean; canAssignAdmin: boolean } | null;
  // Saving, or changes not saved yet: ownership moves wait until the list is settled.
  busy: boolean;
  // The service's answer to "may the owner leave" (asked for owners only).
  ownerCanLeave: boolean;
}

export type RowAction =
  | { kind: 'role'; role: Exclude<MemberRole, 'OWNER'> }
  | { kind: 'cancel-invite' }
  | { kind: 'owner'; action: 'recover' | 'transfer' }
  | { kind: 'make-admin' }
  | { kind: 'leave' }
  | { kind: 'remove' };

const ROLE_CHOICES = ['ADMIN', 'MEMBER', 'GUEST'] as const;

// On one's own row a transfer opens the owner dialog without anyone chosen yet.
function ownerAction(member: RowMember, ctx: RowContext): RowAction | null {
  if (ctx.busy || !ctx.ownership) return null;
  if (!member.isWorkspaceMember || member.isBlocked || member.isDeactivated) return null;
  if (ctx.ownership.canRecover) return { kind: 'owner', action: 'recover' };
  if (ctx.ownership.canTransfer) return { kind: 'owner', action: 'transfer' };
  return null;
}

/** The entries of a row's menu, in the order they are shown. */
export function memberRowActions(member: RowMember, ctx: RowContext): RowAction[] {
  const self = !!ctx.currentUserId && member.userId === ctx.currentUserId;
  if (member.isInvitation) {
    const mayCancel = atLeast(ctx.currentRole, 'ADMIN') || (!!member.invitedBy && member.invitedBy === ctx.currentUserId);
    return mayCancel ? [{ kind: 'cancel-invite' }] : [];
  }
  const actions: RowAction[] = [];
  if (self && member.role === 'OWNER') {
    const owner = ownerAction(member, ctx);
    if (owner) actions.push(owner);
    if (ctx.ownerCanLeave) actions.push({ kind: 'leave' });
    return actions;
  }
  const mayChangeRole =
    member.role !== 'OWNER' && (ctx.currentRole === 'OWNER' || (ctx.currentRole === 'ADMIN' && member.role !== 'ADMIN'));
  if (mayChangeRole) for (const role of ROLE_CHOICES) actions.push({ kind: 'role', role });
  if (member.role !== 'OWNER') {
    const owner = ownerAction(member, ctx);
    if (owner) actions.push(owner);
  }
  const appointable = member.role === 'MEMBER' || member.role === 'GUEST';
  if (appointable && !ctx.busy && !atLeast(ctx.currentRole, 'ADMIN') && ctx.ownership?.canAssignAdmin) actions.push({ kind: 'make-admin' });
  if (self) actions.push({ kind: 'leave' });
  else if (member.role === 'ADMIN' ? atLeast(ctx.currentRole, 'ADMIN') : member.role !== 'OWNER' && atLeast(ctx.currentRole, 'MEMBER')) {
    actions.push({ kind: 'remove' });
  }
  return actions;
}

/** People who may add others: room members or above who are also workspace members or above. */
export function canAddPeople(currentRole: MemberRole | null, workspaceRole: unknown): boolean {
  return atLeast(currentRole, 'MEMBER') && atLeast(normalizeMemberRole(workspaceRole), 'MEMBER');
}
