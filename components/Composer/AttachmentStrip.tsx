import React, { useCallback, useMemo, useState } from 'react';
import { ActivityIndicator, Image, Pressable, ScrollView, View } from 'react-native';

import { Caption, Text, TextButton } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { Tooltip } from '@/components/overlays';
import { ATTACHMENT_FILE_TILE_WIDTH, ATTACHMENT_TILE_HEIGHT, type ComposerAttachment } from '@/lib/composer';
import type { AttachmentAvailability, DraftAttachmentAvailability } from '@/lib/drafts';
import { t } from '@/lib/i18n';
import { px, space, useTheme, type Theme } from '@/lib/theme';

import { MAX_VISIBLE_ROWS, TILE_GAP, extensionOf, isMediaAttachment, packRows, tileWidth, visibleRowRange } from './attachmentTiles';
import { useMessageInputContext } from './MessageInputContext';

// The attachments above the composer's text: one row at first with "Show {{count}} more", all of them in an area
// at most five rows high once expanded (drawing only the rows near the visible ones).

function fileIcon(attachment: ComposerAttachment, theme: Theme): { name: IconName; color: string } {
  if (attachment.kind === 'folder') return { name: 'folder', color: theme.color.yellow[60] };
  const ext = extensionOf(attachment.fileName).toLowerCase();
  if (ext === 'pdf') return { name: 'pdf-file', color: theme.color.red[60] };
  if (['doc', 'docx', 'odt', 'rtf'].includes(ext)) return { name: 'word-file', color: theme.color.blue[60] };
  if (['ppt', 'pptx', 'key', 'odp'].includes(ext)) return { name: 'powerpoint-file', color: theme.color.red[50] };
  if (['csv', 'xls', 'xlsx', 'ods', 'tsv'].includes(ext)) return { name: 'csv-file', color: theme.color.green[60] };
  if (['md', 'markdown'].includes(ext)) return { name: 'md-file', color: theme.color.gray[60] };
  if (['html', 'htm'].includes(ext)) return { name: 'html-file', color: theme.color.purple[60] };
  if (['js', 'ts', 'tsx', 'py', 'rs', 'go', 'c', 'cpp', 'java', 'json', 'sh', 'rb'].includes(ext)) return { name: 'code-file', color: theme.color.purple[60] };
  return { name: 'text-file', color: theme.color.gray[60] };
}

function typeLabel(attachment: ComposerAttachment): string {
  if (attachment.kind === 'folder') return t('components.attachments.folder', 'Folder');
  const ext = extensionOf(attachment.fileName);
  return ext ? ext.toUpperCase() : t('components.attachments.file', 'File');
}

function WarningBadge({ text, testID }: { text: string; testID: string }) {
  const theme = useTheme();
  return (
    <View style={{ position: 'absolute', left: 4, bottom: 4 }}>
      <Tooltip content={text}>
        <View testID={testID} accessibilityLabel={text} style={{ borderRadius: px(theme.borderRadius.max), backgroundColor: theme.background, padding: 2 }}>
          <Icon name="warning-filled" size="small" color={theme.color.red[60]} />
        </View>
      </Tooltip>
    </View>
  );
}

function StatusBadge({ attachment, availability }: { attachment: ComposerAttachment; availability?: AttachmentAvailability }) {
  const theme = useTheme();
  if (!attachment.uploadStatus && availability === 'unavailable') {
    return <WarningBadge testID="attachment-unavailable" text={t('components.attachments.unavailable', 'Attachment Unavailable. Remove this attachment, then re-upload it if needed.')} />;
  }
  if (!attachment.uploadStatus && availability === 'error') {
    return (
      <WarningBadge
        testID="attachment-unavailable"
        text={t('components.attachments.checkFailed', "Attachment Unavailable. Couldn't check this attachment. Retry attachment checks, or remove it.")}
      />
    );
  }
  if (attachment.uploadStatus === 'uploading') {
    return (
      <View testID="attachment-uploading" style={{ position: 'absolute', inset: 0, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.backdrop } as object}>
        <ActivityIndicator size="small" color={theme.background} />
      </View>
    );
  }
  if (attachment.uploadStatus === 'error') {
    return <WarningBadge testID="attachment-failed" text={t('components.attachments.uploadFailed', "Couldn't upload this file. Remove it and try again.")} />;
  }
  return null;
}

function Tile({ attachment, availability, onRemove }: { attachment: ComposerAttachment; availability?: AttachmentAvailability; onRemove: () => void }) {
  const theme = useTheme();
  const warned = attachment.uploadStatus === 'error' || (!attachment.uploadStatus && (availability === 'unavailable' || availability === 'error'));
  const [hovered, setHovered] = useState(false);
  const [previewFailed, setPreviewFailed] = useState(false);
  const media = isMediaAttachment(attachment);
  const label = attachment.fileName;
  const icon = fileIcon(attachment, theme);
  return (
    <View
      testID="attachment-tile"
      {...({ dataSet: { path: attachment.path, status: attachment.uploadStatus ?? (availability && availability !== 'available' ? availability : 'stored') } } as object)}
      onPointerEnter={() => setHovered(true)}
      onPointerLeave={() => setHovered(false)}
      style={{
        width: media ? ATTACHMENT_TILE_HEIGHT : ATTACHMENT_FILE_TILE_WIDTH,
        height: ATTACHMENT_TILE_HEIGHT,
        borderRadius: px(theme.borderRadius.small),
        borderWidth: px(theme.borderWidth.thin),
        borderColor: warned ? theme.color.red[40] : theme.border.subtle,
        backgroundColor: theme.color.gray[5],
        overflow: 'hidden',
        flexDirection: 'row',
        alignItems: 'center',
      }}
    >
      {media ? (
        attachment.previewUri && !previewFailed ? (
          <Image
            source={{ uri: attachment.previewUri }}
            accessibilityLabel={label}
            style={{ width: '100%', height: '100%' }}
            resizeMode="cover"
            onError={() => setPreviewFailed(true)}
          />
        ) : (
          <View style={{ flex: 1, alignItems: 'center', justifyContent: 'center' }}>
            <Icon name="image" size="medium" color={theme.secondary} />
          </View>
        )
      ) : (
        <>
          <View style={{ width: 36, height: 36, marginLeft: space(2), borderRadius: px(theme.borderRadius.xsmallplus), backgroundColor: theme.background, alignItems: 'center', justifyContent: 'center' }}>
            <Icon name={icon.name} size="medium" color={icon.color} />
          </View>
          <View style={{ flex: 1, minWidth: 0, paddingHorizontal: space(2) }}>
            <Text size="xsmall" weight="medium" numberOfLines={1}>
              {label}
            </Text>
            <Caption numberOfLines={1}>{typeLabel(attachment)}</Caption>
          </View>
        </>
      )}
      <StatusBadge attachment={attachment} availability={availability} />
      <Pressable
        accessibilityRole="button"
        accessibilityLabel={t('components.attachments.remove', 'Remove {{label}}', { label })}
        onPress={onRemove}
        style={{
          position: 'absolute',
          top: 2,
          right: 2,
          width: 18,
          height: 18,
          borderRadius: px(theme.borderRadius.max),
          backgroundColor: theme.text,
          alignItems: 'center',
          justifyContent: 'center',
          opacity: hovered || warned ? 1 : 0.75,
        }}
      >
        <Icon name="x" pixelSize={12} color={theme.background} />
      </Pressable>
    </View>
  );
}

export interface AttachmentStripProps {
  attachments: readonly ComposerAttachment[];
  onRemove: (path: string) => void;
  onClear: () => void;
  /** The availability of restored draft attachments, with its retry. */
  availability?: DraftAttachmentAvailability;
  /** An upload runs: checks are not retried meanwhile. */
  uploadRunning?: boolean;
}

/** The plain mode's strip, over the context's attachments map. */
export function PlainAttachmentStrip({ availability, uploadRunning }: Pick<AttachmentStripProps, 'availability' | 'uploadRunning'>) {
  const { attachments, setAttachments } = useMessageInputContext();
  const list = useMemo(() => [...attachments.values()], [attachments]);
  const remove = useCallback(
    (path: string) =>
      setAttachments((previous) => {
        const next = new Map(previous);
        next.delete(path);
        return next;
      }),
    [setAttachments],
  );
  const clear = useCallback(() => setAttachments(new Map()), [setAttachments]);
  return <AttachmentStrip attachments={list} onRemove={remove} onClear={clear} availability={availability} uploadRunning={uploadRunning} />;
}

export function AttachmentStrip({ attachments: list, onRemove: remove, onClear, availability, uploadRunning = false }: AttachmentStripProps) {
  const theme = useTheme();
  const [width, setWidth] = useState(0);
  const [expanded, setExpanded] = useState(false);
  const [scrollTop, setScrollTop] = useState(0);
  const rows = useMemo(() => (width > 0 ? packRows(list, tileWidth, width) : [list]), [list, width]);
  const uploading = list.filter((a) => a.uploadStatus === 'uploading').length;
  if (list.length === 0) return null;

  const hidden = rows.slice(1).reduce((sum, row) => sum + row.length, 0);
  const pitch = ATTACHMENT_TILE_HEIGHT + TILE_GAP;
  const areaHeight = Math.min(rows.length, MAX_VISIBLE_ROWS) * pitch - TILE_GAP;
  const [first, last] = visibleRowRange(scrollTop, areaHeight, rows.length);

  const row = (tiles: readonly ComposerAttachment[], index: number) => (
    <View key={index} style={{ flexDirection: 'row', gap: TILE_GAP, height: ATTACHMENT_TILE_HEIGHT }}>
      {tiles.map((a) => (
        <Tile key={a.path} attachment={a} availability={availability?.statuses.get(a.path)} onRemove={() => remove(a.path)} />
      ))}
    </View>
  );

  return (
    <View testID="attachment-strip" style={{ gap: space(1), paddingTop: space(1) }}>
      <View onLayout={(event) => setWidth(event.nativeEvent.layout.width)}>
        {expanded && rows.length > 1 ? (
          <ScrollView
            style={{ maxHeight: areaHeight }}
            onScroll={(event) => setScrollTop(event.nativeEvent.contentOffset.y)}
            scrollEventThrottle={32}
          >
            <View style={{ height: rows.length * pitch - TILE_GAP }}>
              <View style={{ position: 'absolute', top: first * pitch, left: 0, right: 0, gap: TILE_GAP }}>
                {rows.slice(first, last).map((tiles, i) => row(tiles, first + i))}
              </View>
            </View>
          </ScrollView>
        ) : (
          row(rows[0] ?? [], 0)
        )}
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), minHeight: 20 }}>
        {hidden > 0 ? (
          <TextButton
            size="xsmall"
            intent="primary"
            label={expanded ? t('components.attachments.showLess', 'Show less') : t('components.attachments.showMore', 'Show {{count}} more', { count: hidden })}
            onPress={() => setExpanded((on) => !on)}
          />
        ) : null}
        {uploading > 0 ? (
          <Caption style={{ color: theme.secondary }}>
            {t('components.attachments.uploading', 'Uploading {{count}} files...', { count: uploading })}
          </Caption>
        ) : null}
        {availability?.checking ? (
          <Caption testID="attachment-checking" style={{ color: theme.secondary }}>
            {t('components.attachments.checking', 'Checking attachment availability…')}
          </Caption>
        ) : null}
        <View style={{ flex: 1 }} />
        {availability?.failed ? (
          <TextButton
            size="xsmall"
            intent="primary"
            testID="attachment-retry-checks"
            label={t('components.attachments.retryChecks', 'Retry attachment checks')}
            disabled={availability.checking || uploadRunning || uploading > 0}
            onPress={availability.retry}
          />
        ) : null}
        <TextButton size="xsmall" intent="secondary" label={t('components.attachments.clearAll', 'Clear all')} onPress={onClear} />
      </View>
    </View>
  );
}
