import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Body, Caption, SButton, Subtitle, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { showErrorToast, showSuccessToast } from '@/components/kit/toastStore';
import { Modal } from '@/components/overlays';
import type { AddableMember, InvitableContact, UnaddableMention } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { batchAddRoomMembers, type BatchAddReply, type RoomMeta } from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

// After a send that mentions people outside the room: add them (members of the workspace) or invite them
// (contacts), or, when the user cannot, say who was left out.

export type MentionRoomKind = 'channel' | 'thread' | 'live' | 'dm';

export function mentionRoomKind(room: Pick<RoomMeta, 'isDm' | 'isThread' | 'isLive'> | null | undefined): MentionRoomKind {
  if (room?.isDm) return 'dm';
  if (room?.isLive) return 'live';
  if (room?.isThread) return 'thread';
  return 'channel';
}

const EXPLAIN = {
  channel: () => t('chats:mentionedNotInChannel', "Some people mentioned aren't in this channel. Add them to this channel. Anyone who needs an invitation will get one."),
  thread: () => t('chats:mentionedNotInThread', "Some people mentioned aren't in this thread. Add them to this thread. Anyone who needs an invitation will get one."),
  live: () => t('chats:mentionedNotInLive', "Some people mentioned aren't in this live call. Add them to this live call. Anyone who needs an invitation will get one."),
};
const ADD_TO = {
  channel: () => t('chats:addToChannel', 'Add to channel'),
  thread: () => t('chats:addToThread', 'Add to thread'),
  live: () => t('chats:addToLiveCall', 'Add to live call'),
};
const INVITE_TO = {
  channel: () => t('chats:inviteAndAddToChannel', 'Invite and add to channel'),
  thread: () => t('chats:inviteAndAddToThread', 'Invite and add to thread'),
  live: () => t('chats:inviteAndAddToLiveCall', 'Invite and add to live call'),
};

export function unaddableText(kind: MentionRoomKind, followsWorkspace: boolean): string {
  if (kind === 'dm')
    return t('chats:mentionedNotInDm', "Some people mentioned aren't in this direct message. To add people, convert it into a private channel in its settings.");
  if (followsWorkspace) return t('chats:mentionedNotInWorkspaceChannel', "Some people mentioned aren't in this channel.");
  if (kind === 'thread') return t('chats:mentionedNotInThreadAskOwner', "Some people mentioned aren't in this thread. To add them, contact a thread owner or admin.");
  if (kind === 'live') return t('chats:mentionedNotInLiveAskOwner', "Some people mentioned aren't in this live call. To add them, contact a live call owner or admin.");
  return t('chats:mentionedNotInChannelAskOwner', "Some people mentioned aren't in this channel. To add them, contact a channel owner or admin.");
}

export type InviteRole = 'MEMBER' | 'GUEST';

/** The batch: everyone with an e-mail, members as members, contacts with the chosen role (guests unless an admin chose). */
export function batchAdditions(members: readonly AddableMember[], contacts: readonly InvitableContact[], role: InviteRole, canChooseRole: boolean) {
  return {
    members: [
      ...members.filter((m) => !!m.email).map((m) => ({ email: m.email!, user_id: m.userId, role: 'MEMBER' })),
      ...contacts.map((c) => ({ email: c.email, ...(c.userId ? { user_id: c.userId } : {}), role: canChooseRole ? role : 'GUEST' })),
    ],
  };
}

/** The toast that reports a batch. */
export function reportBatch(reply: BatchAddReply, people: number): void {
  const added = reply.addedCount ?? 0;
  const invited = reply.invitedCount ?? 0;
  const errors = reply.errorCount ?? 0;
  if (errors > 0) {
    const failed = (reply.results ?? []).filter((r) => r.success === false).map((r) => `${r.email ?? r.userId ?? ''}: ${r.error ?? ''}`);
    showErrorToast(
      t('chats:failedToAddMembersCount', 'Failed to add {{errorCount}} members', { errorCount: errors }),
      failed.length ? failed.join(', ') : t('chats:pleaseTryAgain', 'Please try again'),
    );
    return;
  }
  if (added > 0 && invited > 0) showSuccessToast(t('chats:addedMembersSentInvitations', 'Added {{addedCount}} members, sent {{invitedCount}} invitations', { addedCount: added, invitedCount: invited }));
  else if (invited > 0) showSuccessToast(t('chats:sentInvitations', 'Sent {{invitedCount}} invitations', { invitedCount: invited }), t('chats:addedWhenTheyAccept', 'They will be added when they accept'));
  else if (added > 0) showSuccessToast(t('chats:addedMembers', 'Added {{addedCount}} members', { addedCount: added }));
  else showSuccessToast(people === 1 ? t('chats:userAlreadyMember', 'User is already a member') : t('chats:usersAlreadyMembers', 'Users are already members'));
}

function Chip({ label, onRemove }: { label: string; onRemove(): void }) {
  const theme = useTheme();
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingLeft: space(2), paddingRight: space(1), paddingVertical: 2, borderRadius: px(theme.borderRadius.medium), backgroundColor: theme.color.gray[10] }}>
      <Text numberOfLines={1}>{label}</Text>
      <Pressable accessibilityRole="button" accessibilityLabel={t('chats:removePerson', 'Remove {{name}}', { name: label })} onPress={onRemove}>
        <Icon name="close" size="small" color={theme.secondary} />
      </Pressable>
    </View>
  );
}

function RoleOption({ selected, title, detail, onPress, testID }: { selected: boolean; title: string; detail: string; onPress(): void; testID: string }) {
  const theme = useTheme();
  return (
    <Pressable testID={testID} accessibilityRole={'radio' as never} accessibilityState={{ checked: selected }} onPress={onPress} style={{ flexDirection: 'row', gap: space(2), alignItems: 'flex-start', paddingVertical: space(1) }}>
      <Icon name={selected ? 'circle-filled' : 'circle'} size="small" color={selected ? theme.color.blue[60] : theme.secondary} />
      <View style={{ flex: 1 }}>
        <Text weight="medium">{title}</Text>
        <Caption>{detail}</Caption>
      </View>
    </Pressable>
  );
}

export interface AddMembersDialogProps {
  roomId: string;
  kind: Exclude<MentionRoomKind, 'dm'>;
  members: AddableMember[];
  contacts: InvitableContact[];
  /** Workspace owners and admins choose the role of new invitees. */
  canChooseRole: boolean;
  onClose(): void;
}

export function AddMembersDialog({ roomId, kind, members, contacts: initialContacts, canChooseRole, onClose }: AddMembersDialogProps) {
  const [contacts, setContacts] = useState(initialContacts);
  const [role, setRole] = useState<InviteRole>('GUEST');
  const [busy, setBusy] = useState(false);
  const add = async () => {
    setBusy(true);
    try {
      const additions = batchAdditions(members, contacts, role, canChooseRole);
      reportBatch(await batchAddRoomMembers(roomId, additions), additions.members.length);
    } catch (error) {
      console.error('Failed to add members:', error);
      showErrorToast(t('chats:failedToAddMembers', 'Failed to add members'));
    } finally {
      setBusy(false);
      onClose();
    }
  };
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('chats:addMembers', 'Add members')} containerStyles={{ width: 440 }}>
      <View testID="add-members-dialog" style={{ gap: space(3), padding: space(5) }}>
        <Subtitle>{t('chats:addMembers', 'Add members')}</Subtitle>
        <Body>{EXPLAIN[kind]()}</Body>
        {members.length > 0 ? (
          <View style={{ gap: space(2) }}>
            <Caption weight="medium">{ADD_TO[kind]()}</Caption>
            {members.map((member) => (
              <View key={member.userId} style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
                <UserAvatar name={member.name} size="small" />
                <View style={{ flex: 1, minWidth: 0 }}>
                  <Text numberOfLines={1}>{member.name}</Text>
                  {member.email ? <Caption numberOfLines={1}>{member.email}</Caption> : null}
                </View>
              </View>
            ))}
          </View>
        ) : null}
        {contacts.length > 0 ? (
          <View style={{ gap: space(2) }}>
            <Caption weight="medium">{INVITE_TO[kind]()}</Caption>
            <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1) }}>
              {contacts.map((contact) => (
                <Chip key={contact.email} label={contact.name || contact.email} onRemove={() => setContacts((list) => list.filter((c) => c.email !== contact.email))} />
              ))}
            </View>
          </View>
        ) : null}
        {canChooseRole && contacts.length > 0 ? (
          <View style={{ gap: space(1) }}>
            <Caption weight="medium">{t('chats:roleForNewInvites', 'Role for new invites')}</Caption>
            <RoleOption testID="invite-role-member" selected={role === 'MEMBER'} onPress={() => setRole('MEMBER')} title={t('chats:roleMember', 'Member')} detail={t('chats:roleMemberDetail', 'Can participate and add users to conversations')} />
            <RoleOption testID="invite-role-guest" selected={role === 'GUEST'} onPress={() => setRole('GUEST')} title={t('chats:roleGuest', 'Guest')} detail={t('chats:roleGuestDetail', 'Can only participate in conversations')} />
          </View>
        ) : null}
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: space(2) }}>
          <SButton size="small" variant="ghost" label={t('chats:cancel', 'Cancel')} onPress={onClose} />
          <SButton
            testID="add-members-submit"
            size="small"
            intent="primary"
            label={t('chats:addMembers', 'Add members')}
            loading={busy}
            disabled={busy || (members.length === 0 && contacts.length === 0)}
            onPress={() => void add()}
          />
        </View>
      </View>
    </Modal>
  );
}

export interface UnaddableNoticeProps {
  people: UnaddableMention[];
  kind: MentionRoomKind;
  followsWorkspace: boolean;
  onClose(): void;
}

export function UnaddableNotice({ people, kind, followsWorkspace, onClose }: UnaddableNoticeProps) {
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('chats:addMembers', 'Add members')} containerStyles={{ width: 420 }}>
      <View testID="unaddable-notice" style={{ gap: space(3), padding: space(5) }}>
        <Subtitle>{t('chats:addMembers', 'Add members')}</Subtitle>
        <Body>{unaddableText(kind, followsWorkspace)}</Body>
        <View style={{ gap: space(1) }}>
          {people.map((person) => (
            <View key={person.id} style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
              <UserAvatar name={person.name} size="small" />
              <Text numberOfLines={1}>{person.name}</Text>
            </View>
          ))}
        </View>
        <View style={{ flexDirection: 'row', justifyContent: 'flex-end' }}>
          <SButton testID="unaddable-got-it" size="small" intent="primary" label={t('chats:gotIt', 'Got it')} onPress={onClose} />
        </View>
      </View>
    </Modal>
  );
}
