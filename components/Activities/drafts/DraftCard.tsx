import { useQuery } from '@tanstack/react-query';
import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, SButton, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Markdown } from '@/components/Markdown';
import type { DraftCatalogEntry } from '@/lib/drafts';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { roomDisplayName, roomMetaQuery } from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

import { roomIconOf } from '../roomDisplay';

/** How many attachment tiles a card draws before "N more". */
export const DRAFT_CARD_TILES = 3;
/** The text's height on a card. */
export const DRAFT_CARD_TEXT_MAX_HEIGHT = 92;

export type DeleteState = 'idle' | 'deleting' | 'failed';

export interface DraftCardProps {
  entry: DraftCatalogEntry;
  deleteState: DeleteState;
  /** False when the entry cannot be deleted (its room is not known yet). */
  canDelete: boolean;
  onOpen(): void;
  onOpenAttachment(index: number): void;
  onDelete(): void;
}

export function DraftCard({ entry, deleteState, canDelete, onOpen, onOpenAttachment, onDelete }: DraftCardProps) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const meta = useQuery({ ...roomMetaQuery(entry.roomId), retry: false }).data;
  const title = (meta && roomDisplayName(meta)) || t('drafts.card.untitled', 'Untitled');
  const names = entry.attachmentNames.slice(0, DRAFT_CARD_TILES);
  const more = entry.attachmentCount - names.length;
  const rootPreview = entry.summary?.replyRootPreview;
  const localAttachments = !!entry.local && Object.keys(entry.local.attachments).length > 0;

  return (
    <Pressable
      testID={`draft-card-${entry.scope}`}
      accessibilityRole="button"
      accessibilityLabel={title}
      onPress={onOpen}
      style={(state) => ({
        padding: space(3),
        gap: space(2),
        borderRadius: px(theme.borderRadius.small),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: theme.border.subtle,
        backgroundColor: (state as { hovered?: boolean }).hovered ? theme.color.gray[5] : theme.panel.main,
      })}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
        {entry.threadRootId ? (
          <>
            <Icon name="chat" size="small" intent="secondary" />
            <Caption weight="semibold">{t('drafts.card.replies', 'Replies')}</Caption>
            <Caption>·</Caption>
          </>
        ) : null}
        <Icon name={roomIconOf(meta)} size="small" intent="secondary" />
        <Text weight="semibold" numberOfLines={1} style={{ flexShrink: 1 }}>
          {title}
        </Text>
        <Caption numberOfLines={1} style={{ flex: 1 }}>
          {entry.updatedAt ? formatTimestampToRelative(entry.updatedAt) : t('drafts.card.unavailable', 'Unavailable')}
        </Caption>
        <SButton
          testID={`draft-delete-${entry.scope}`}
          size="xsmall"
          variant="ghost"
          intent={deleteState === 'failed' ? 'error' : undefined}
          leftIcon={deleteState === 'failed' ? 'refresh' : 'delete'}
          label={deleteState === 'failed' ? t('drafts.card.retry', 'Retry') : t('drafts.card.delete', 'Delete')}
          loading={deleteState === 'deleting'}
          disabled={!canDelete || deleteState === 'deleting'}
          onPress={onDelete}
        />
      </View>
      {names.length > 0 ? (
        <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: space(1), alignItems: 'center' }}>
          {names.map((name, index) => (
            <Pressable
              key={`${index}-${name}`}
              testID={`draft-attachment-${index}`}
              accessibilityRole="button"
              accessibilityLabel={name}
              disabled={!localAttachments}
              onPress={() => onOpenAttachment(index)}
              style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), maxWidth: 180, paddingHorizontal: space(2), paddingVertical: space(1), borderRadius: px(theme.borderRadius.xsmall), backgroundColor: theme.color.gray[5] }}
            >
              <Icon name="file" size="xsmall" intent="secondary" />
              <Caption numberOfLines={1} style={{ flexShrink: 1 }}>
                {name}
              </Caption>
            </Pressable>
          ))}
          {more > 0 ? <Caption>{t('drafts.card.moreAttachments', '{{count}} more attachments', { count: more, defaultValue_one: '{{count}} more attachment' })}</Caption> : null}
        </View>
      ) : null}
      {rootPreview ? (
        <Caption numberOfLines={1}>{t('drafts.card.replyTo', 'reply to: {{message}}', { message: rootPreview })}</Caption>
      ) : null}
      {entry.message.trim() ? (
        <View style={{ maxHeight: DRAFT_CARD_TEXT_MAX_HEIGHT, overflow: 'hidden' }} pointerEvents="none">
          <Markdown content={entry.message} compact selectable={false} withoutImages />
        </View>
      ) : null}
    </Pressable>
  );
}
