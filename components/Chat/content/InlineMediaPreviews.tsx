import React from 'react';
import { Image, Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { loadAttachmentImage, readAttachmentImageRecord, type LoadedImage } from '@/lib/markdown';
import { EMediaState, type ContentItem } from '@/lib/messages';
import { openAppLink } from '@/lib/platform';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

// The files of a message under its text: up to three as a column of cards, more as a two-by-two grid with a summary
// row. Images are read through the attachment record (its content URL needs the user's token when it is on the API);
// other files show their name and kind. Pressing one opens the room's files panel at it.

export const INLINE_PREVIEW_MAX_WIDTH = 500;
export const INLINE_PREVIEW_GRID_THRESHOLD = 3;
export const INLINE_PREVIEW_GRID_MAX_TILES = 4;
export const INLINE_PREVIEW_GRID_GAP = 4;
export const INLINE_PREVIEW_TILE_ASPECT_RATIO = 1.25;
const IMAGE_MAX_HEIGHT = 360;

const text = (value: unknown): string | undefined => (typeof value === 'string' && value ? value : undefined);

function mimeOf(item: ContentItem): string {
  return (text(item.mimeType) ?? '').toLowerCase();
}

function fileIcon(mime: string, name: string): IconName {
  const lower = name.toLowerCase();
  if (mime.startsWith('image/')) return 'image-filled';
  if (mime === 'application/pdf' || lower.endsWith('.pdf')) return 'pdf-file';
  if (mime.includes('html') || lower.endsWith('.html')) return 'html-file';
  if (mime.includes('csv') || lower.endsWith('.csv')) return 'csv-file';
  if (lower.endsWith('.md')) return 'md-file';
  if (mime.includes('word') || lower.endsWith('.docx')) return 'word-file';
  if (mime.includes('presentation') || lower.endsWith('.pptx')) return 'powerpoint-file';
  if (mime.startsWith('text/')) return 'text-file';
  return 'file-filled';
}

type Status = 'removed' | 'unused' | null;

function statusOf(item: ContentItem): Status {
  const state = text(item.mediaState) ?? text(item.state);
  if (state === EMediaState.Removed) return 'removed';
  if (state === EMediaState.Unsupported || state === EMediaState.Invalid || state === EMediaState.Hidden) return 'unused';
  return null;
}

function useAttachmentImage(roomId: string | undefined, item: ContentItem, enabled: boolean): { image?: LoadedImage; failed: boolean } {
  const attachmentId = text(item.attachmentId);
  const revisionId = text(item.revisionId);
  const [state, setState] = React.useState<{ image?: LoadedImage; failed: boolean }>({ failed: false });
  React.useEffect(() => {
    if (!enabled || !roomId || !attachmentId) return undefined;
    const controller = new AbortController();
    let loaded: LoadedImage | undefined;
    readAttachmentImageRecord({ roomId, attachmentId, revisionId })
      .then((record) => loadAttachmentImage(record, { signal: controller.signal }))
      .then((image) => {
        loaded = image;
        if (controller.signal.aborted) {
          if (image.owned) URL.revokeObjectURL(image.url);
          return;
        }
        setState({ image, failed: false });
      })
      .catch(() => {
        if (!controller.signal.aborted) setState({ failed: true });
      });
    return () => {
      controller.abort();
      if (loaded?.owned) URL.revokeObjectURL(loaded.url);
    };
  }, [enabled, roomId, attachmentId, revisionId]);
  return state;
}

function openAttachment(roomId: string | undefined, item: ContentItem, index: number): void {
  const attachmentId = text(item.attachmentId);
  if (!roomId || !attachmentId) return;
  const query = new URLSearchParams({ panel: 'files', attachmentId, attachmentIndex: String(index) });
  const revisionId = text(item.revisionId);
  if (revisionId) query.set('revisionId', revisionId);
  openAppLink(`/r/${encodeURIComponent(roomId)}?${query.toString()}`);
}

function StatusPill({ status }: { status: Exclude<Status, null> }) {
  const theme = useTheme();
  const hue = status === 'removed' ? theme.color.red : theme.color.yellow;
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: 2, paddingHorizontal: space(1), borderRadius: px(sharedTokens.borderRadius.max), backgroundColor: hue[5] }}>
      <Icon name={status === 'removed' ? 'minus-circle' : 'slash-circle'} size="xsmall" color={hue[90]} />
      <Caption color={hue[90]}>{status === 'removed' ? t('chats:messageContent.media.removed', 'Removed') : t('chats:messageContent.media.unused', 'Unused')}</Caption>
    </View>
  );
}

interface PreviewProps {
  item: ContentItem;
  index: number;
  roomId?: string;
  tile: boolean;
}

function MediaPreview({ item, index, roomId, tile }: PreviewProps) {
  const theme = useTheme();
  const name = text(item.fileName) ?? text(item.storagePath)?.split('/').pop() ?? t('chats:messageContent.media.file', 'File');
  const mime = mimeOf(item);
  const status = statusOf(item);
  const isImage = mime.startsWith('image/') && status !== 'removed';
  const { image, failed } = useAttachmentImage(roomId, item, isImage);
  const width = typeof item.width === 'number' && item.width > 0 ? item.width : undefined;
  const height = typeof item.height === 'number' && item.height > 0 ? item.height : undefined;
  const ratio = tile ? INLINE_PREVIEW_TILE_ASPECT_RATIO : width && height ? width / height : 1;
  const frame = {
    borderWidth: 1,
    borderColor: theme.border.subtle,
    borderRadius: px(sharedTokens.borderRadius.medium),
    overflow: 'hidden' as const,
    backgroundColor: theme.panel.card,
  };
  const showImage = isImage && !failed;
  return (
    <Pressable
      testID={`media-preview-${text(item.attachmentId) ?? index}`}
      accessibilityRole="button"
      accessibilityLabel={name}
      disabled={status === 'removed'}
      onPress={() => openAttachment(roomId, item, index)}
      style={tile ? [frame, { flexBasis: '48%', flexGrow: 1 }] : [frame, { width: '100%', maxWidth: INLINE_PREVIEW_MAX_WIDTH }]}
    >
      {showImage ? (
        <View style={{ width: '100%', aspectRatio: ratio, maxHeight: tile ? undefined : IMAGE_MAX_HEIGHT, backgroundColor: theme.color.gray[5] }}>
          {image ? <Image source={{ uri: image.url }} accessibilityIgnoresInvertColors resizeMode={tile ? 'cover' : 'contain'} style={{ width: '100%', height: '100%' }} /> : null}
        </View>
      ) : null}
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(2) }}>
        <Icon name={fileIcon(mime, name)} size="medium" color={status ? theme.secondary : theme.primary} />
        <View style={{ flex: 1, minWidth: 0 }}>
          <Text size="small" weight="medium" numberOfLines={1} intent={status === 'removed' ? 'secondary' : undefined}>
            {name}
          </Text>
          {mime && !tile ? <Caption numberOfLines={1}>{mime}</Caption> : null}
        </View>
        {status ? <StatusPill status={status} /> : null}
      </View>
    </Pressable>
  );
}

export function InlineMediaPreviews({ items, roomId }: { items: readonly ContentItem[]; roomId?: string }) {
  if (items.length === 0) return null;
  if (items.length <= INLINE_PREVIEW_GRID_THRESHOLD) {
    return (
      <View style={{ gap: space(2), maxWidth: INLINE_PREVIEW_MAX_WIDTH }} testID="media-previews">
        {items.map((item, index) => (
          <MediaPreview key={`${text(item.attachmentId) ?? ''}-${index}`} item={item} index={index} roomId={roomId} tile={false} />
        ))}
      </View>
    );
  }
  const tiles = items.slice(0, INLINE_PREVIEW_GRID_MAX_TILES);
  return (
    <View style={{ gap: INLINE_PREVIEW_GRID_GAP, maxWidth: INLINE_PREVIEW_MAX_WIDTH }} testID="media-previews-grid">
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', gap: INLINE_PREVIEW_GRID_GAP }}>
        {tiles.map((item, index) => (
          <MediaPreview key={`${text(item.attachmentId) ?? ''}-${index}`} item={item} index={index} roomId={roomId} tile />
        ))}
      </View>
      <Caption>{t('chats:messageContent.media.files', '{{count}} files', { count: items.length })}</Caption>
    </View>
  );
}
