import React, { useEffect, useMemo, useState } from 'react';
import { Platform, View } from 'react-native';

import { CorvessaAvatar, Text, UserAvatar } from '@/components/kit';
import {
  EMentionTrigger,
  ESpecialMention,
  buildUserSuggestions,
  connectorRows,
  getRemoteCodingPort,
  getRemoteSlashEntries,
  matchesSlashAction,
  useChannelSuggestions,
  useConnectorCatalog,
  useFileSuggestions,
  useSearchRoomMentions,
  type ActiveTrigger,
  type ConnectorRow,
} from '@/lib/composer';
import { emojiImagesByShortcode, searchEmojis, useWorkspaceEmojis, type EmojiEntry } from '@/lib/emoji';
import { t } from '@/lib/i18n';
import { CORVESSA_ID } from '@/lib/messages';

import { EmptyRow, IconLeading, SuggestionFrame, SuggestionRow } from './rows';
import type { ComposerSuggestions, SuggestionOption } from './useComposerSuggestions';

// The list for the active trigger: people, files, the slash menu with connectors, channels or emoji. Each list
// reports its rows to the composer's suggestion state, which owns the highlight and the keys.

interface ListProps {
  active: ActiveTrigger;
  state: ComposerSuggestions;
  roomId: string;
  workspaceId: string | null;
}

/** The popover around a list; a list with nothing to show yet draws no frame at all. */
function Framed({ active, empty, children }: { active: ActiveTrigger; empty?: string; children?: React.ReactNode }) {
  return (
    <SuggestionFrame testID={`suggestions-${active.trigger}`} label={t('chats:suggestions', 'Suggestions')}>
      {empty ? <EmptyRow text={empty} /> : children}
    </SuggestionFrame>
  );
}

function useReportOptions(state: ComposerSuggestions, options: SuggestionOption[], connectorsFrom?: number) {
  const { setOptions } = state;
  useEffect(() => setOptions(options, connectorsFrom), [setOptions, options, connectorsFrom]);
}

function rowProps(state: ComposerSuggestions, index: number) {
  return { highlighted: state.highlight === index, onPress: () => state.choose(index), onHover: () => state.setHighlight(index) };
}

function UserSuggestion({ active, state, roomId, workspaceId }: ListProps) {
  const { candidates, isLoading } = useSearchRoomMentions(roomId, workspaceId, active.keyword);
  const items = useMemo(() => buildUserSuggestions(active.keyword, candidates), [active.keyword, candidates]);
  const options = useMemo<SuggestionOption[]>(
    () => items.map((item) => ({ key: `user:${item.id}`, trigger: EMentionTrigger.User, kind: 'user', choice: { id: item.id, name: item.name } })),
    [items],
  );
  useReportOptions(state, options);
  if (items.length === 0) return isLoading ? null : <Framed active={active} empty={t('chats:noUsersFound', 'No users found')} />;
  return (
    <Framed active={active}>
      {items.map((item, index) => (
        <SuggestionRow
          key={item.id}
          testID="mention-suggestion"
          {...rowProps(state, index)}
          leading={
            item.special ? (
              <IconLeading name="at-sign" />
            ) : item.id === CORVESSA_ID ? (
              <CorvessaAvatar size="small" />
            ) : (
              <UserAvatar name={item.name} picture={item.picture ?? undefined} size="small" />
            )
          }
          title={item.name}
          detail={
            item.special === ESpecialMention.Here
              ? t('chats:notifyOnlineMembers', 'Notify all online members in this channel')
              : item.special === ESpecialMention.All
                ? t('chats:notifyAllMembers', 'Notify all members in this channel')
                : item.email
          }
          badge={item.notInRoom ? t('chats:notInThisConversation', 'Not in this conversation') : item.isContact ? t('chats:contact', 'Contact') : null}
        />
      ))}
    </Framed>
  );
}

function FileSuggestion({ active, state, roomId }: ListProps) {
  const { files, isLoading } = useFileSuggestions(roomId, active.keyword);
  const options = useMemo<SuggestionOption[]>(
    () => files.map((file) => ({ key: `file:${file.id}`, trigger: EMentionTrigger.File, kind: 'file', choice: { id: file.id, name: file.name } })),
    [files],
  );
  useReportOptions(state, options);
  if (files.length === 0) return isLoading ? null : <Framed active={active} empty={t('chats:noFilesFound', 'No files found')} />;
  return (
    <Framed active={active}>
      {files.map((file, index) => (
        <SuggestionRow key={file.id} testID="file-suggestion" {...rowProps(state, index)} leading={<IconLeading name="file" />} title={file.name} detail={file.folder} />
      ))}
    </Framed>
  );
}

const hostOf = (url: string) => {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
};

function SlashMenu({ active, state, roomId }: ListProps) {
  const actions = useMemo(
    () => (getRemoteCodingPort().isAvailable(roomId) ? getRemoteSlashEntries() : []).filter((entry) => matchesSlashAction(entry.command, active.keyword)),
    [roomId, active.keyword],
  );
  const catalog = useConnectorCatalog(true);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(new Set());
  const rows = useMemo(() => connectorRows(catalog, active.keyword, expanded), [catalog, active.keyword, expanded]);
  const selectable = rows.filter((row): row is Extract<ConnectorRow, { selectable: true }> => row.selectable);
  const options = useMemo<SuggestionOption[]>(
    () => [
      ...actions.map((entry) =>
        entry.insert
          ? { key: `slash:${entry.command}`, trigger: EMentionTrigger.Connector, choice: { id: entry.command, name: entry.command }, text: entry.insert }
          : { key: `slash:${entry.command}`, trigger: EMentionTrigger.Connector, choice: { id: entry.command, name: entry.command }, text: `${entry.command} ` },
      ),
      ...selectable.map((row) => ({ key: `connector:${row.id}`, trigger: EMentionTrigger.Connector, kind: 'connector' as const, choice: { id: row.id, name: row.name } })),
    ],
    [actions, selectable],
  );
  useReportOptions(state, options, actions.length);
  let index = actions.length;
  return (
    <Framed active={active}>
      {actions.map((entry, i) => (
        <SuggestionRow key={entry.command} testID="slash-action" {...rowProps(state, i)} leading={<IconLeading name="command" />} title={entry.command} detail={entry.description} />
      ))}
      {catalog.customMcpFailed ? (
        <SuggestionRow
          highlighted={false}
          onHover={() => undefined}
          onPress={() => catalog.retryCustomMcp?.()}
          title={t('chats:unableToLoadCustomMcp', 'Unable to load custom MCP connections')}
          badge={t('chats:retry', 'Retry')}
        />
      ) : null}
      {rows.map((row) => {
        if (row.selectable) {
          const at = index++;
          return (
            <SuggestionRow
              key={`${row.kind}:${row.id}`}
              testID="connector-suggestion"
              {...rowProps(state, at)}
              leading={<IconLeading name="integration" />}
              title={row.name}
              detail={row.kind === 'mcp' ? hostOf(row.connection.url) : null}
              badge={row.kind === 'mcp' ? (row.connection.kind === 'app' ? t('chats:app', 'App') : t('chats:customMcp', 'Custom MCP')) : null}
            />
          );
        }
        return (
          <SuggestionRow
            key={`${row.kind}:${row.id}`}
            highlighted={false}
            onHover={() => undefined}
            onPress={() => {
              if (row.kind === 'group') setExpanded((open) => new Set(open.has(row.id) ? [...open].filter((id) => id !== row.id) : [...open, row.id]));
            }}
            leading={<IconLeading name={row.kind === 'group' ? (row.expanded ? 'chevron-down' : 'chevron-right') : 'integration'} />}
            title={row.name}
            badge={row.kind === 'add' ? t('chats:addConnector', 'Add connector') : row.kind === 'reconnect' ? t('chats:reconnect', 'Reconnect') : null}
          />
        );
      })}
      {actions.length === 0 && rows.length === 0 && !catalog.customMcpFailed ? <EmptyRow text={t('chats:noIntegrationsFound', 'No integrations found')} /> : null}
    </Framed>
  );
}

function ChannelSuggestion({ active, state }: ListProps) {
  const { channels, isLoading } = useChannelSuggestions(active.keyword);
  const options = useMemo<SuggestionOption[]>(
    () => channels.map((room) => ({ key: `channel:${room.id}`, trigger: EMentionTrigger.Channel, kind: 'channel', choice: { id: room.id, name: room.name } })),
    [channels],
  );
  useReportOptions(state, options);
  if (channels.length === 0) return isLoading ? null : <Framed active={active} empty={t('chats:noChannelsFound', 'No channels found')} />;
  return (
    <Framed active={active}>
      {channels.map((room, index) => (
        <SuggestionRow
          key={room.id}
          testID="channel-suggestion"
          {...rowProps(state, index)}
          leading={<IconLeading name={room.isDm ? 'chat' : room.isThread ? 'chat' : 'hash'} />}
          title={room.name}
          badge={room.memberCount !== undefined ? t('chats:memberCount', '{{count}} members', { count: room.memberCount }) : null}
        />
      ))}
    </Framed>
  );
}

function EmojiImage({ url, shortcode }: { url: string; shortcode: string }) {
  if (!/^https?:\/\//i.test(url)) return <Text>{shortcode}</Text>;
  if (Platform.OS === 'web') return <img src={url} alt={shortcode} width={20} height={20} style={{ objectFit: 'contain' }} />;
  return <Text>{shortcode}</Text>;
}

function EmojiSuggestion({ active, state, workspaceId, catalogue }: ListProps & { catalogue: EmojiEntry[] }) {
  const custom = useWorkspaceEmojis(workspaceId);
  const images = useMemo(() => emojiImagesByShortcode(custom), [custom]);
  const customWithUrls = useMemo(() => custom.map((e) => ({ ...e, url: images.get(`:${e.name}:`) ?? e.url })), [custom, images]);
  const results = useMemo(() => searchEmojis(active.keyword, undefined, customWithUrls, catalogue), [active.keyword, customWithUrls, catalogue]);
  const options = useMemo<SuggestionOption[]>(
    () => results.map((r) => ({ key: `emoji:${r.alias}:${r.emoji}`, trigger: EMentionTrigger.Emoji, choice: { id: r.alias, name: r.emoji } })),
    [results],
  );
  useReportOptions(state, options);
  if (results.length === 0) return null;
  return (
    <Framed active={active}>
      {results.map((r, index) => (
        <SuggestionRow
          key={`${r.alias}:${r.emoji}`}
          testID="emoji-suggestion"
          {...rowProps(state, index)}
          leading={r.imageUrl ? <EmojiImage url={r.imageUrl} shortcode={r.emoji} /> : <Text>{r.emoji}</Text>}
          title={`:${r.alias}:`}
        />
      ))}
    </Framed>
  );
}

export interface SuggestionPopoverProps {
  state: ComposerSuggestions;
  roomId: string;
  workspaceId: string | null;
}

export function SuggestionPopover({ state, roomId, workspaceId }: SuggestionPopoverProps) {
  const { active } = state;
  if (!active) return null;
  const props = { active, state, roomId, workspaceId };
  let list: React.ReactNode = null;
  if (active.trigger === EMentionTrigger.User) list = <UserSuggestion {...props} />;
  else if (active.trigger === EMentionTrigger.File) list = <FileSuggestion {...props} />;
  else if (active.trigger === EMentionTrigger.Connector) list = <SlashMenu {...props} />;
  else if (active.trigger === EMentionTrigger.Channel) list = <ChannelSuggestion {...props} />;
  else if (active.trigger === EMentionTrigger.Emoji && state.emojiCatalogue) list = <EmojiSuggestion {...props} catalogue={state.emojiCatalogue} />;
  return <View style={{ position: 'relative' }}>{list}</View>;
}
