import { useQuery } from '@tanstack/react-query';
import React, { useState } from 'react';
import { Pressable, View, type ViewStyle } from 'react-native';

import { Caption, CorvessaAvatar, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { RowPreviewSheet } from '@/components/Chat/home';
import { useLongPress } from '@/components/Chat/message';
import { ContextMenu, type MenuItem } from '@/components/overlays';
import { resolveAvatarUri } from '@/lib/api';
import { useDeleteMessageBookmark } from '@/lib/bookmarks';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { roomMemberKey } from '@/lib/reactions';
import { getRoomMember } from '@/lib/rooms';
import { px, space, useTheme, useUsingTouch } from '@/lib/theme';

import { RowMenu } from '@/components/Activities/RowMenu';

import { highlightParts, type BookmarkRow } from './bookmarkRows';

function Highlighted({ text, query, ...props }: { text: string; query: string } & React.ComponentProps<typeof Text>) {
  const theme = useTheme();
  return (
    <Text {...props}>
      {highlightParts(text, query).map((part, index) =>
        part.match ? (
          <Text key={index} {...props} numberOfLines={undefined} style={{ backgroundColor: theme.color.yellow[20], color: theme.text }}>
            {part.text}
          </Text>
        ) : (
          part.text
        ),
      )}
    </Text>
  );
}

export interface BookmarkItemProps {
  row: BookmarkRow;
  query: string;
  selected: boolean;
  onOpen(row: BookmarkRow): void;
}

export function BookmarkItem({ row, query, selected, onOpen }: BookmarkItemProps) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const [hovered, setHovered] = useState(false);
  const remove = useDeleteMessageBookmark();
  const author = useQuery({
    queryKey: roomMemberKey(row.roomId, row.authorId ?? ''),
    queryFn: () => getRoomMember(row.roomId, row.authorId ?? ''),
    enabled: !!row.authorId,
    staleTime: 300000,
    meta: { persist: false },
  }).data;
  const roomName = row.roomName ?? t('bookmarks.row.channel', 'Channel');
  const authorName = row.authorName ?? author?.name ?? t('bookmarks.row.someone', 'Someone');
  const heading = row.isReply ? t('bookmarks.row.replyIn', 'Reply in {{channelName}}', { channelName: '\uE000' }) : t('bookmarks.row.messageIn', 'Message in {{channelName}}', { channelName: '\uE000' });
  const [before, after = ''] = heading.split('\uE000');
  const items: MenuItem[] = [
    { kind: 'default', key: 'remove', label: t('bookmarks.row.remove', 'Remove bookmark'), icon: 'bookmark', intent: 'error', onSelect: () => remove.mutate({ roomId: row.roomId, messageId: row.messageId }) },
  ];
  const picture = typeof author?.picture === 'string' ? author.picture : null;
  // Touch screens have no hover: a long press offers the menu in a sheet, with the bookmarked message above it.
  const touch = useUsingTouch();
  const [sheetOpen, setSheetOpen] = useState(false);
  const longPress = useLongPress(() => setSheetOpen(true), touch);

  const body = (
    <Pressable
      testID={`bookmark-row-${row.id}`}
      accessibilityRole="link"
      accessibilityState={{ selected }}
      onPress={() => onOpen(row)}
      onHoverIn={touch ? undefined : () => setHovered(true)}
      onHoverOut={touch ? undefined : () => setHovered(false)}
      {...longPress}
      style={(state) => ({
        // The long press opens the sheet, not the browser's text selection or callout.
        ...(touch ? ({ userSelect: 'none', WebkitTouchCallout: 'none' } as ViewStyle) : null),
        gap: space(1),
        paddingHorizontal: space(3),
        paddingVertical: space(3),
        borderRadius: px(theme.borderRadius.small),
        backgroundColor: selected || state.pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), minHeight: 20 }}>
        <Icon name={row.isReply ? 'chat' : 'message-circle'} size="xsmall" intent="secondary" />
        <Caption numberOfLines={1} style={{ flexShrink: 0 }}>
          {before}
        </Caption>
        <Icon name={row.roomIcon} size="xsmall" intent="secondary" />
        <Highlighted text={roomName} query={query} size="xsmall" weight="medium" color={theme.secondary} numberOfLines={1} style={{ flexShrink: 1 }} />
        {after ? <Caption numberOfLines={1}>{after}</Caption> : null}
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), minHeight: 20 }}>
        {row.isAgent ? <CorvessaAvatar size="xsmall" /> : <UserAvatar size="xsmall" name={authorName} picture={resolveAvatarUri(picture) ?? null} />}
        <Highlighted text={authorName} query={query} weight="semibold" numberOfLines={1} style={{ flex: 1 }} />
        <RowMenu items={items} hovered={hovered}>
          {row.bookmarkedAt ? <Caption numberOfLines={1}>{formatTimestampToRelative(row.bookmarkedAt)}</Caption> : null}
        </RowMenu>
      </View>
      {row.preview ? (
        <Highlighted testID={`bookmark-preview-${row.id}`} text={row.preview} query={query} size="small" numberOfLines={2} color={theme.secondary} />
      ) : (
        <Text size="small" color={theme.secondary} style={{ fontStyle: 'italic' }}>
          {t('bookmarks.row.noPreview', 'No preview available')}
        </Text>
      )}
    </Pressable>
  );
  const preview = (
    <View style={{ gap: space(2) }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        {row.isAgent ? <CorvessaAvatar size="small" /> : <UserAvatar size="small" name={authorName} picture={resolveAvatarUri(picture) ?? null} />}
        <View style={{ flex: 1, minWidth: 0 }}>
          <Text weight="semibold" numberOfLines={1}>
            {authorName}
          </Text>
          {row.bookmarkedAt ? <Caption numberOfLines={1}>{formatTimestampToRelative(row.bookmarkedAt)}</Caption> : null}
        </View>
      </View>
      <Text size="small" numberOfLines={10} color={row.preview ? theme.text : theme.secondary} style={row.preview ? undefined : { fontStyle: 'italic' }}>
        {row.preview || t('bookmarks.row.noPreview', 'No preview available')}
      </Text>
    </View>
  );
  return (
    <>
      {touch ? body : <ContextMenu items={items}>{body}</ContextMenu>}
      {sheetOpen ? <RowPreviewSheet testID={`bookmark-sheet-${row.id}`} title={`${before}${roomName}${after}`} items={items} preview={preview} onClose={() => setSheetOpen(false)} /> : null}
    </>
  );
}
