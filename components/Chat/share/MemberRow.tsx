import React from 'react';
import { View } from 'react-native';

import { Caption, SButton, Small, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { resolveAvatarUri } from '@/lib/api';
import { t } from '@/lib/i18n';
import { halfSpace, px, space, useTheme } from '@/lib/theme';

import type { MemberRole, RowAction } from './memberRules';
import type { ShareMember } from './shareData';
import type { PickedPerson } from './types';

// One row of the members list and one row of the people waiting to be added.

export function roleLabel(role: MemberRole | null): string {
  switch (role) {
    case 'OWNER':
      return t('rooms:share.role.owner', 'Owner');
    case 'ADMIN':
      return t('rooms:share.role.admin', 'Admin');
    case 'MEMBER':
      return t('rooms:share.role.member', 'Member');
    case 'GUEST':
      return t('rooms:share.role.guest', 'Guest');
    default:
      return t('rooms:share.role.pending', 'Pending');
  }
}

function RoleTrigger({ label, enabled }: { label: string; enabled: boolean }) {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(theme.borderRadius.xsmall) }}>
      <Text intent={enabled ? 'default' : 'secondary'}>{label}</Text>
      {enabled ? <Icon name="chevron-down" size="small" color={theme.secondary} /> : null}
    </View>
  );
}

export interface MemberRowProps {
  member: ShareMember;
  isSelf: boolean;
  pendingRole?: MemberRole | null;
  actions: RowAction[];
  roomTypeLabel: string;
  onAction(action: RowAction): void;
}

function actionItem(action: RowAction, roomTypeLabel: string, current: MemberRole | null, onAction: (a: RowAction) => void, index: number): MenuItem {
  const select = () => onAction(action);
  switch (action.kind) {
    case 'role':
      return { kind: 'checkbox', key: `role-${action.role}`, label: roleLabel(action.role), selected: current === action.role, onSelect: select };
    case 'cancel-invite':
      return { kind: 'default', key: 'cancel-invite', label: t('rooms:share.row.cancelInvite', 'Cancel invite'), icon: 'x', onSelect: select };
    case 'owner':
      return {
        kind: 'default',
        key: 'owner',
        label: action.action === 'recover' ? t('rooms:share.row.makeOwner', 'Make owner') : t('rooms:share.row.transferOwnership', 'Transfer ownership'),
        icon: 'star',
        onSelect: select,
      };
    case 'make-admin':
      return { kind: 'default', key: 'make-admin', label: t('rooms:share.row.makeAdmin', 'Make channel admin'), icon: 'shield', onSelect: select };
    case 'leave':
      return { kind: 'default', key: 'leave', label: t('rooms:share.row.leave', 'Leave {{roomTypeLabel}}', { roomTypeLabel }), icon: 'log-out', onSelect: select };
    case 'remove':
      return { kind: 'default', key: `remove-${index}`, label: t('rooms:share.row.remove', 'Remove access'), icon: 'delete', onSelect: select };
  }
}

export function MemberRow({ member, isSelf, pendingRole, actions, roomTypeLabel, onAction }: MemberRowProps) {
  const theme = useTheme();
  const shownRole = pendingRole ?? member.role;
  const items = actions.map((a, i) => actionItem(a, roomTypeLabel, shownRole, onAction, i));
  const label = roleLabel(shownRole);
  const changed = !!pendingRole && pendingRole !== member.role;
  return (
    <View
      testID={`share-member-${member.email ?? member.userId}`}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(3),
        paddingVertical: space(2),
        paddingHorizontal: space(2),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: changed ? theme.color.yellow[5] : isSelf ? theme.color.gray[0] : 'transparent',
      }}
    >
      <UserAvatar size="small" name={member.name} picture={resolveAvatarUri(member.picture)} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <Text weight="medium" ellipsis style={{ flexShrink: 1 }}>
            {isSelf ? t('rooms:share.row.you', '{{name}} (you)', { name: member.name }) : member.name}
          </Text>
          {member.isInvitation ? (
            <View style={{ paddingHorizontal: halfSpace(1), paddingVertical: 1, borderRadius: px(theme.borderRadius.xsmall), backgroundColor: theme.color.blue[5] }}>
              <Small color={theme.primary}>{t('rooms:share.row.invitePending', 'Invite pending')}</Small>
            </View>
          ) : null}
        </View>
        {member.email && member.email !== member.name ? <Caption ellipsis>{member.email}</Caption> : null}
      </View>
      {items.length ? (
        <DropdownMenu items={items} align="end" accessibilityLabel={t('rooms:share.row.menu', 'Options for {{name}}', { name: member.name })} trigger={<RoleTrigger label={label} enabled />} />
      ) : (
        <RoleTrigger label={label} enabled={false} />
      )}
    </View>
  );
}

export interface PendingRowProps {
  person: PickedPerson;
  role: 'MEMBER' | 'GUEST';
  disabled?: boolean;
  onRole(role: 'MEMBER' | 'GUEST'): void;
  onRemove(): void;
}

export function PendingRow({ person, role, disabled, onRole, onRemove }: PendingRowProps) {
  const theme = useTheme();
  const items: MenuItem[] = (['MEMBER', 'GUEST'] as const).map((r) => ({ kind: 'checkbox', key: r, label: roleLabel(r), selected: role === r, onSelect: () => onRole(r) }));
  const note = [person.email && person.email !== person.name ? person.email : null, person.invite ? t('rooms:share.pending.willInvite', 'Will receive invite') : null]
    .filter(Boolean)
    .join(' · ');
  return (
    <View
      testID={`share-pending-${person.email ?? person.userId}`}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), paddingVertical: space(2), paddingHorizontal: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.yellow[5] }}
    >
      <UserAvatar size="small" name={person.name} picture={resolveAvatarUri(person.picture)} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text weight="medium" ellipsis>
          {person.name}
        </Text>
        {note ? <Caption ellipsis>{note}</Caption> : null}
      </View>
      {disabled ? <RoleTrigger label={roleLabel(role)} enabled={false} /> : <DropdownMenu items={items} align="end" trigger={<RoleTrigger label={roleLabel(role)} enabled />} />}
      <SButton
        variant="ghost"
        size="xsmall"
        intent="secondary"
        leftIcon="x"
        disabled={disabled}
        accessibilityLabel={t('rooms:share.pending.remove', 'Remove {{name}}', { name: person.name })}
        onPress={onRemove}
      />
    </View>
  );
}
