import { useQueryClient } from '@tanstack/react-query';
import { usePathname, useRouter } from 'expo-router';
import React, { useCallback, useState, useSyncExternalStore } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { showErrorToast, showSuccessToast } from '@/components/kit/toastStore';
import { BorderedHeader, HeaderLeadingButton } from '@/components/Layout';
import { useMessageSearch } from '@/components/Search/MessageSearchProvider';
import type { MenuItem } from '@/components/overlays';
import { ENV } from '@/lib/config';
import { t } from '@/lib/i18n';
import { compareMessageIds, ENotificationLevel, type Message } from '@/lib/messages';
import { useUpdateLastReadThreadReply } from '@/lib/read-state';
import { invalidateRepliesLayout, roomDisplayName, RoomQueryKeys, threadLastRead, updateReplyNotification, type RepliesLayoutData, type RoomMeta } from '@/lib/rooms';
import { ALL_REPLIES_ROUTE, EHomeTab, ERoomMain, getAllRepliesThreadRoute, getHomeRoute, type RoomRouteParams } from '@/lib/routes';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { HeaderMoreOptions } from './HeaderMoreOptions';

export interface ThreadHeaderProps {
  roomId: string;
  threadRootId: string;
  meta: RoomMeta | undefined;
  root: Message | undefined;
  params: RoomRouteParams;
  /** The newest reply shown, which "Mark as read" makes the read position. */
  latestReplyId?: string;
  /** Closes the thread, back to the room's own messages. */
  onClose: () => void;
}

export function threadLink(roomId: string, threadRootId: string): string {
  return `${ENV.appUrl.replace(/\/+$/, '')}${getAllRepliesThreadRoute(roomId, threadRootId)}`;
}

async function copyThreadLink(roomId: string, threadRootId: string) {
  try {
    await navigator.clipboard.writeText(threadLink(roomId, threadRootId));
    showSuccessToast(t('rooms:actions.linkCopied', 'Link copied to clipboard'));
  } catch {
    showErrorToast(t('rooms:actions.linkCopyFailed', 'Failed to copy link. Please try again.'));
  }
}

// The user's level for a thread: the root's own membership, else the followed-threads list's entry for it.
export function threadNotificationLevel(root: Message, layout: RepliesLayoutData | undefined): string | undefined {
  const own = root.replyMembership?.notificationLevel;
  if (own) return own;
  for (const page of layout?.pages ?? []) {
    const listed = page.threads?.find((thread) => thread.replyRootId === root.id);
    if (listed) return listed.replyMembership?.notificationLevel ?? ENotificationLevel.Following;
  }
  return undefined;
}

function FollowButton({ roomId, threadRootId, root }: { roomId: string; threadRootId: string; root: Message }) {
  const queryClient = useQueryClient();
  const [level, setLevel] = useState<string | undefined>(() => threadNotificationLevel(root, queryClient.getQueryData<RepliesLayoutData>(RoomQueryKeys.repliesLayout)));
  const [busy, setBusy] = useState(false);
  const following = level === ENotificationLevel.Following;
  const toggle = async () => {
    const next = following ? ENotificationLevel.Muted : ENotificationLevel.Following;
    setBusy(true);
    try {
      await updateReplyNotification(roomId, threadRootId, next);
      setLevel(next);
      invalidateRepliesLayout(queryClient);
    } catch {
      showErrorToast(t('rooms:thread.followFailed', 'Could not change how you follow these replies. Please try again.'));
    } finally {
      setBusy(false);
    }
  };
  return (
    <SButton
      testID="thread-follow"
      size="small"
      variant="outline"
      loading={busy}
      label={following ? t('rooms:thread.unfollow', 'Unfollow replies') : t('rooms:thread.follow', 'Follow replies')}
      onPress={() => void toggle()}
    />
  );
}

// Unread when the followed-threads list has a read position for the thread that is behind the newest reply.
export function threadHasUnread(lastRead: string | null | undefined, latestReplyId: string | undefined, threadRootId: string): boolean {
  if (!latestReplyId || latestReplyId === threadRootId || lastRead === undefined) return false;
  return lastRead === null || compareMessageIds(latestReplyId, lastRead) > 0;
}

function useRepliesLayoutCache(): RepliesLayoutData | undefined {
  const queryClient = useQueryClient();
  const subscribe = useCallback((onChange: () => void) => queryClient.getQueryCache().subscribe(onChange), [queryClient]);
  const read = useCallback(() => queryClient.getQueryData<RepliesLayoutData>(RoomQueryKeys.repliesLayout), [queryClient]);
  return useSyncExternalStore(subscribe, read, read);
}

export function ThreadHeader({ roomId, threadRootId, meta, root, params, latestReplyId, onClose }: ThreadHeaderProps) {
  const layout = useRepliesLayoutCache();
  const markRead = useUpdateLastReadThreadReply(roomId, threadRootId);
  const hasUnread = threadHasUnread(threadLastRead(layout, threadRootId), latestReplyId, threadRootId);
  const onMarkAsRead = latestReplyId ? () => markRead.mutate(latestReplyId) : undefined;
  const router = useRouter();
  const pathname = usePathname();
  const theme = useTheme();
  const small = useScreenSm();
  const fromAllReplies = pathname.startsWith(`${ALL_REPLIES_ROUTE}/`);
  const name = (meta && roomDisplayName(meta)) || '';
  const { openSearch } = useMessageSearch();

  const back = () => {
    if (params.returnTo) router.replace(params.returnTo as never);
    else if (fromAllReplies) router.replace(ALL_REPLIES_ROUTE as never);
    else onClose();
  };
  const goToChannel = () => {
    if (fromAllReplies) router.push(getHomeRoute(EHomeTab.Home, { roomId, main: ERoomMain.Channel }) as never);
    else onClose();
  };

  const items: MenuItem[] = [];
  if (hasUnread && onMarkAsRead) items.push({ kind: 'default', key: 'thread-mark-read', label: t('rooms:actions.markAsRead', 'Mark as read'), icon: 'message-check', onSelect: onMarkAsRead });
  items.push({ kind: 'default', key: 'thread-copy-link', label: t('rooms:actions.copyLink', 'Copy link'), icon: 'link', onSelect: () => void copyThreadLink(roomId, threadRootId) });

  const channelLink = (
    <Pressable testID="thread-go-to-channel" accessibilityRole="link" accessibilityLabel={t('rooms:thread.goToChannel', 'Go to channel')} onPress={goToChannel} style={{ flexShrink: 1 }}>
      <Text size="small" intent="secondary" numberOfLines={1} style={{ textDecorationLine: 'underline' }}>
        {name}
      </Text>
    </Pressable>
  );

  if (small) {
    // Phones: a floating header over the thread, with the room's name above "Replies".
    return (
      <View
        testID="thread-header"
        style={{
          position: 'absolute',
          top: space(2),
          left: space(2),
          right: space(2),
          zIndex: 10,
          flexDirection: 'row',
          alignItems: 'center',
          gap: space(2),
          paddingHorizontal: space(2),
          paddingVertical: space(1),
          borderRadius: px(theme.borderRadius.medium),
          backgroundColor: theme.panel.card,
          boxShadow: theme.boxShadow.modal,
        } as never}
      >
        <HeaderLeadingButton testID="thread-back" leftIcon="chevron-left" hideLabel label={t('chat.room.back', 'Back')} onPress={back} />
        <View style={{ flex: 1, minWidth: 0 }}>
          {channelLink}
          <Caption>{t('rooms:thread.replies', 'Replies')}</Caption>
        </View>
        <HeaderMoreOptions items={items} testID="thread-more-options" />
      </View>
    );
  }

  return (
    <BorderedHeader>
      <HeaderLeadingButton testID="thread-back" leftIcon="chevron-left" hideLabel label={t('chat.room.back', 'Back')} onPress={back} />
      <View testID="thread-header" style={{ flex: 1, minWidth: 0, flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Icon name="chat" size="small" intent="secondary" />
        <Text weight="semibold">{t('rooms:thread.replies', 'Replies')}</Text>
        {channelLink}
      </View>
      {meta && meta.isMember !== false ? (
        <HeaderLeadingButton testID="thread-search-messages" leftIcon="search" hideLabel label={t('rooms:header.searchMessages', 'Search messages')} onPress={() => openSearch({ roomIds: [roomId], name })} />
      ) : null}
      {root && meta?.isMember !== false ? (
        <View style={{ justifyContent: 'center' }}>
          <FollowButton roomId={roomId} threadRootId={threadRootId} root={root} />
        </View>
      ) : null}
      <HeaderMoreOptions items={items} testID="thread-more-options" />
    </BorderedHeader>
  );
}
