import React from 'react';
import { Pressable, View } from 'react-native';

import { Caption, CorvessaAvatar, Text, UserAvatar } from '@/components/kit';
import { Icon, type IconName } from '@/components/kit/icons';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { CORVESSA_ID } from '@/lib/messages';
import { isReplyMatch, type SearchResult } from '@/lib/search';
import { getPressableStyle, halfSpace, px, space, useTheme } from '@/lib/theme';

import { HighlightedText } from './HighlightedText';

export interface ResultRowProps {
  result: SearchResult;
  query: string;
  selected?: boolean;
  compact?: boolean;
  onPress: (result: SearchResult) => void;
  testID?: string;
}

function roomIcon(channelType: string | null | undefined): IconName {
  if (channelType === 'DM') return 'message-dots-circle';
  if (channelType === 'THREAD') return 'threads';
  return 'hash';
}

const ARTIFACT_ICONS: Record<string, IconName> = {
  slides: 'powerpoint-file',
  document: 'word-file',
  pdf: 'pdf-file',
  image: 'image',
  video: 'video-recorder',
  sheet: 'table',
  code: 'code-file',
  json: 'brackets',
  text: 'text-file',
};

function RowFrame({ selected, onPress, label, testID, children }: { selected?: boolean; onPress: () => void; label: string; testID?: string; children: React.ReactNode }) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole="button"
      accessibilityLabel={label}
      aria-selected={!!selected}
      onPress={onPress}
      style={(state) => [
        { flexDirection: 'row', gap: space(3), paddingHorizontal: space(3), paddingVertical: space(2), borderRadius: px(theme.borderRadius.small), alignItems: 'flex-start' },
        selected ? { backgroundColor: theme.color.gray[5] } : getPressableStyle(theme, state as { hovered?: boolean; pressed?: boolean }),
      ]}
    >
      {children}
    </Pressable>
  );
}

function MessageRow({ result, query, selected, compact, onPress, testID }: ResultRowProps) {
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const agent = result.authorId === CORVESSA_ID;
  const author = agent ? 'Corvessa' : result.authorName || result.authorEmail || t('search:result.someone', 'Someone');
  const room = result.channelName || t('search:result.channel', 'Channel');
  const reply = isReplyMatch(result);
  return (
    <RowFrame testID={testID} selected={selected} onPress={() => onPress(result)} label={`${author}, ${room}: ${result.snippet ?? ''}`}>
      {agent ? <CorvessaAvatar size="xsmallplus" /> : <UserAvatar size="xsmallplus" name={author} />}
      <View style={{ flex: 1, minWidth: 0, gap: halfSpace(0) }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <Text weight="semibold" numberOfLines={1} style={{ flex: 1, minWidth: 0 }}>
            {author}
          </Text>
          {result.createdAt ? (
            <Caption numberOfLines={1} style={{ flexShrink: 0 }}>
              {formatTimestampToRelative(result.createdAt)}
            </Caption>
          ) : null}
        </View>
        <View style={{ flexDirection: 'row', alignItems: 'center', gap: halfSpace(0) }}>
          <Icon name={reply ? 'threads' : roomIcon(result.channelType)} size="xsmall" intent="secondary" />
          <Caption numberOfLines={1} style={{ flexShrink: 1 }}>
            {reply ? t('search:result.replyIn', 'Reply in {{room}}', { room }) : room}
          </Caption>
        </View>
        <HighlightedText text={result.snippet ?? ''} query={query} numberOfLines={compact ? 2 : 3} />
      </View>
    </RowFrame>
  );
}

function ChatRow({ result, query, selected, onPress, testID }: ResultRowProps) {
  const name = result.channelName || t('search:result.channel', 'Channel');
  const members = result.memberCount ?? null;
  return (
    <RowFrame testID={testID} selected={selected} onPress={() => onPress(result)} label={name}>
      <Icon name={roomIcon(result.channelType)} size="small" intent="secondary" />
      <View style={{ flex: 1, minWidth: 0 }}>
        <HighlightedText text={name} query={query} weight="medium" numberOfLines={1} />
        {members !== null ? <Caption>{t('search:result.members', '{{count}} members', { count: members })}</Caption> : null}
      </View>
    </RowFrame>
  );
}

function PersonRow({ result, query, selected, onPress, testID }: ResultRowProps) {
  const name = result.name || result.email || t('search:result.someone', 'Someone');
  return (
    <RowFrame testID={testID} selected={selected} onPress={() => onPress(result)} label={name}>
      <UserAvatar size="xsmallplus" name={name} picture={result.picture ?? undefined} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <HighlightedText text={name} query={query} weight="medium" numberOfLines={1} />
        {result.email && result.email !== name ? <HighlightedText text={result.email} query={query} size="xsmall" intent="secondary" numberOfLines={1} /> : null}
      </View>
    </RowFrame>
  );
}

function ArtifactRow({ result, query, selected, onPress, testID }: ResultRowProps) {
  const name = result.snippet || '';
  const type = (result.artifact as { type?: string } | undefined)?.type ?? '';
  return (
    <RowFrame testID={testID} selected={selected} onPress={() => onPress(result)} label={name}>
      <Icon name={ARTIFACT_ICONS[type] ?? 'file'} size="small" intent="secondary" />
      <View style={{ flex: 1, minWidth: 0 }}>
        <HighlightedText text={name} query={query} weight="medium" numberOfLines={1} />
        {result.channelName ? <Caption numberOfLines={1}>{result.channelName}</Caption> : null}
      </View>
    </RowFrame>
  );
}

export function SearchResultRow(props: ResultRowProps) {
  switch (props.result.resultType) {
    case 'message':
      return <MessageRow {...props} />;
    case 'channel':
      return <ChatRow {...props} />;
    case 'person':
      return <PersonRow {...props} />;
    case 'artifact':
      return <ArtifactRow {...props} />;
    default:
      return null;
  }
}
