import { useQuery } from '@tanstack/react-query';
import React from 'react';
import { View } from 'react-native';

import { useOpenOrCreateDM } from '@/components/Chat/dm';
import { Body, Caption, SButton, Small, Title, UserAvatar, showErrorToast, showSuccessToast } from '@/components/kit';
import { resolveAvatarUri } from '@/lib/api';
import { t } from '@/lib/i18n';
import { useUserStatus } from '@/lib/presence';
import { roomMemberKey } from '@/lib/reactions';
import { getRoomMember, useGetRoomMeta, type RoomMember } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';
import { halfSpace, px, space, useTheme } from '@/lib/theme';

import { useActiveWorkspace } from './ActiveWorkspace';

// The body of the profile modal: who the person is, how to reach them, their status and their role in the room the
// card was opened from, and for other people a way to message them directly.

export interface ProfileCardTarget {
  userId: string;
  roomId?: string;
  name?: string;
  picture?: string | null;
}

const ROLE_LABELS: Record<string, () => string> = {
  OWNER: () => t('profile:card.role.owner', 'Owner'),
  ADMIN: () => t('profile:card.role.admin', 'Admin'),
  MEMBER: () => t('profile:card.role.member', 'Member'),
  GUEST: () => t('profile:card.role.guest', 'Guest'),
};

/** The room role as a word ("Owner"); an unknown role reads as it came, first letter capitalised. */
export function capitalizedRole(role: unknown): string | null {
  if (typeof role !== 'string' || !role) return null;
  const known = ROLE_LABELS[role.toUpperCase()];
  return known ? known() : role.charAt(0).toUpperCase() + role.slice(1).toLowerCase();
}

function currentUserId(): string | null {
  try {
    return UserStore.getItem()?.id ?? null;
  } catch {
    return null;
  }
}

function Pill({ label, tone, testID }: { label: string; tone: 'neutral' | 'warning'; testID?: string }) {
  const theme = useTheme();
  return (
    <View
      testID={testID}
      style={{
        paddingHorizontal: halfSpace(1),
        paddingVertical: 2,
        borderRadius: px(theme.borderRadius.xsmall),
        backgroundColor: tone === 'warning' ? theme.color.yellow[10] : theme.color.gray[10],
      }}
    >
      <Small weight="medium">{label}</Small>
    </View>
  );
}

export function UserProfileCard({ target, onClose }: { target: ProfileCardTarget; onClose(): void }) {
  const theme = useTheme();
  const { workspace } = useActiveWorkspace();
  const roomId = target.roomId;
  const member = useQuery({
    queryKey: roomMemberKey(roomId ?? '', target.userId),
    queryFn: () => getRoomMember(roomId ?? '', target.userId),
    enabled: !!roomId,
    staleTime: 5 * 60_000,
  });
  const meta = useGetRoomMeta(roomId ?? null);
  const status = useUserStatus(target.userId, true);
  const openDm = useOpenOrCreateDM();
  const info: RoomMember | null = member.data ?? null;
  const name = (typeof info?.name === 'string' && info.name) || target.name || '';
  const email = typeof info?.email === 'string' ? info.email : null;
  const picture = typeof info?.picture === 'string' ? info.picture : (target.picture ?? null);
  const isChannelAccount = info?.type === 'channel_account' || info?.isChannelAccount === true;
  const isDm = !!meta.data?.isDm;
  const role = roomId && !isDm ? capitalizedRole(info?.role) : null;
  const teamWorkspace = !!workspace && workspace.type !== 'personal';
  const outsideTeam = teamWorkspace && !!info && (info.isWorkspaceMember === false || info.isTeamMember === false);
  const isSelf = target.userId === currentUserId();

  const copyEmail = async () => {
    if (!email) return;
    try {
      await navigator.clipboard.writeText(email);
      showSuccessToast(t('profile:card.emailCopied', 'Email copied to clipboard'));
    } catch {
      showErrorToast(t('profile:card.emailCopyFailed', 'Could not copy the email'));
    }
  };

  const message = () => {
    onClose();
    void openDm([target.userId], { recipients: [{ id: target.userId, name: name || email || target.userId }] });
  };

  const statusLine = status ? [status.emojiUnicode, status.statusText].filter(Boolean).join(' ') : '';
  const until = status?.endsAt ? new Date(status.endsAt) : null;

  return (
    <View testID="user-profile-card" style={{ alignItems: 'center', gap: space(3) }}>
      <UserAvatar size="xlarge" name={name} picture={resolveAvatarUri(picture)} />
      <View style={{ alignItems: 'center', gap: space(1) }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), flexWrap: 'wrap', justifyContent: 'center' }}>
          {name ? (
            <Title center selectable testID="user-profile-name">
              {name}
            </Title>
          ) : null}
          {isChannelAccount ? <Pill tone="neutral" label={t('profile:card.channelAccount', 'Channel account')} /> : null}
        </View>
        {email ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
            <Body intent="secondary" selectable testID="user-profile-email">
              {email}
            </Body>
            <SButton
              variant="ghost"
              size="xxsmall"
              intent="secondary"
              leftIcon="copy"
              accessibilityLabel={t('profile:card.copyEmail', 'Copy email')}
              onPress={() => void copyEmail()}
            />
          </View>
        ) : null}
      </View>
      {statusLine ? (
        <View testID="user-profile-status" style={{ alignItems: 'center', gap: 2, paddingHorizontal: space(3), paddingVertical: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.gray[5] }}>
          <Body center>{statusLine}</Body>
          {until && !Number.isNaN(until.getTime()) ? (
            <Caption center>{t('profile:card.statusUntil', 'Until {{time}}', { time: until.toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' }) })}</Caption>
          ) : null}
        </View>
      ) : null}
      {role || outsideTeam ? (
        <View style={{ flexDirection: 'row', gap: space(2) }}>
          {role ? <Pill tone="neutral" testID="user-profile-role" label={role} /> : null}
          {outsideTeam ? <Pill tone="warning" testID="user-profile-not-in-team" label={t('profile:card.notInTeam', 'Not in team')} /> : null}
        </View>
      ) : null}
      {!isSelf ? (
        <SButton testID="user-profile-dm" size="medium" leftIcon="chat" label={t('profile:card.directMessage', 'Direct message')} onPress={message} style={{ alignSelf: 'stretch' }} />
      ) : null}
    </View>
  );
}
