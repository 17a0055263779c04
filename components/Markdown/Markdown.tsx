import React from 'react';
import { Text, View } from 'react-native';

import { useOptionalUserProfile, type UserProfileTarget } from '@/components/Layout/UserProfileProvider';
import { findConnectorMentionTarget, useConnectorCatalog } from '@/lib/composer';
import { useEnablePlugins } from '@/lib/flags';
import { openAppLink } from '@/lib/platform';
import {
  MENTION_PREFIX,
  parseMentionLink,
  preprocessMarkdownCached,
  prepareMessageMarkdown,
  renderImagesAsText,
  type CitationNumberMap,
  type PreparedMessage,
  type Segment,
} from '@/lib/markdown';
import { px, sharedTokens, space, useTheme } from '@/lib/theme';

import { CodeBlock } from './CodeBlock';
import { lexMarkdown } from './lexer';
import { handleMarkdownLink } from './linkPress';
import { renderBlocks, renderInline, type RenderContext } from './render';
import { SelectionMenu } from './SelectionMenu';
import { useAuthenticatedMarkdownImages } from './useAuthenticatedMarkdownImages';

export interface MarkdownProps {
  content: string;
  compact?: boolean;
  singleLinePreview?: boolean;
  isStreaming?: boolean;
  muted?: boolean;
  selectable?: boolean;
  onAskCorvessa?: (selectedText: string) => void;
  citationNumberMap?: CitationNumberMap;
  roomId?: string;
  onTaskListItemPress?: (index: number, checked: boolean) => void;
  // Returns true when the screen handled the link itself.
  onLinkPress?: (url: string) => boolean | void;
  withoutImages?: boolean;
}

// A channel mention opens the room; a user mention the person's profile in this room.
function pressMention(url: string, label: string, roomId: string | undefined, openUserProfile?: (target: UserProfileTarget) => void): boolean {
  const mention = parseMentionLink(url);
  if (!mention) return false;
  if (mention.type === 'channel') openAppLink(`/r/${encodeURIComponent(mention.id)}`);
  else if (mention.type === 'user') openUserProfile?.({ userId: mention.id, roomId, name: label.replace(/^@/, '') });
  return true;
}

const hasConnectorMentions = (prepared: PreparedMessage) =>
  prepared.segments.some((s) => s.type !== 'code' && s.content.includes(MENTION_PREFIX) && s.content.includes('?type=connector'));

function SegmentView({ segment, ctx }: { segment: Segment; ctx: RenderContext }) {
  const tokens = React.useMemo(() => lexMarkdown(segment.content), [segment.content]);
  if (segment.type === 'code') {
    return <CodeBlock code={segment.content} language={segment.language} isStreaming={ctx.isStreaming} withoutImages={ctx.withoutImages} />;
  }
  return <View style={{ gap: ctx.compact ? space(1) : space(2) }}>{renderBlocks(tokens, ctx, `s${segment.start}-`)}</View>;
}

export function Markdown({
  content,
  compact = false,
  singleLinePreview = false,
  isStreaming = false,
  muted = false,
  selectable = true,
  onAskCorvessa,
  citationNumberMap,
  roomId,
  onTaskListItemPress,
  onLinkPress,
  withoutImages = false,
}: MarkdownProps) {
  const theme = useTheme();
  const [container, setContainer] = React.useState<HTMLElement | null>(null);
  // A stable callback, so the ref is not detached and re-attached on every render.
  const containerRef = React.useCallback((node: View | null) => setContainer(node as unknown as HTMLElement | null), []);
  const source = React.useMemo(() => (withoutImages ? renderImagesAsText(content) : content), [content, withoutImages]);
  const withImages = useAuthenticatedMarkdownImages(source, !withoutImages);
  const prepared = React.useMemo(() => prepareMessageMarkdown(withImages, citationNumberMap), [withImages, citationNumberMap]);

  const pluginsEnabled = useEnablePlugins();
  const connectorChips = pluginsEnabled && hasConnectorMentions(prepared);
  const connectorCatalog = useConnectorCatalog(connectorChips);
  const connectorTarget = React.useMemo(
    () => (connectorChips ? (id: string) => findConnectorMentionTarget(connectorCatalog, id) : undefined),
    [connectorChips, connectorCatalog],
  );

  const openUserProfile = useOptionalUserProfile()?.openUserProfile;
  const onLink = React.useCallback(
    (url: string, label: string) => {
      if (onLinkPress?.(url) === true) return;
      if (pressMention(url, label, roomId, openUserProfile)) return;
      handleMarkdownLink(url);
    },
    [onLinkPress, roomId, openUserProfile],
  );

  const ctx: RenderContext = {
    theme,
    muted,
    compact,
    selectable,
    isStreaming,
    withoutImages,
    onLink,
    onTaskToggle: onTaskListItemPress,
    taskCounter: { next: 0 },
    connectorTarget,
  };

  if (singleLinePreview) {
    const flat = preprocessMarkdownCached(prepared.cleansed, prepared.citationNumberMap);
    const oneLine = flat.split('\n').map((line) => line.trim()).filter(Boolean).join(' ');
    const tokens = lexMarkdown(oneLine);
    const inline = tokens.flatMap((token) => ('tokens' in token && token.tokens ? token.tokens : [token]));
    return (
      <Text
        numberOfLines={1}
        ellipsizeMode="tail"
        style={{ color: muted ? theme.secondary : theme.text, fontFamily: sharedTokens.fontFamily.normal, fontSize: px(sharedTokens.fontSize.small) }}
      >
        {renderInline(inline, { ...ctx, withoutImages: true, isStreaming: false })}
      </Text>
    );
  }

  const { segments } = prepared;
  return (
    <View ref={containerRef} style={{ gap: space(2), minWidth: 0, position: 'relative' }} testID="markdown">
      {segments.map((segment) => (
        <SegmentView key={`${segment.type}-${segment.start}`} segment={segment} ctx={ctx} />
      ))}
      {selectable ? <SelectionMenu container={container} onAskCorvessa={onAskCorvessa} /> : null}
    </View>
  );
}
