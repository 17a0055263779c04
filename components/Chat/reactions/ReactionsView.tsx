import React, { useMemo, useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { Caption, Text, UserAvatar } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import type { Message } from '@/lib/messages';
import { ALL_TAB_KEY, buildTabs, useRoomPeople, type ReactionTab } from '@/lib/reactions';
import { px, space, useTheme, useUsingTouch } from '@/lib/theme';

export const REACTIONS_DIALOG_WIDTH = 440;
export const REACTIONS_LIST_MAX_HEIGHT = 400;

// On touch screens the view rises from the bottom edge, as wide as the screen.
export const SHEET_STYLE = { width: 10000, marginTop: 'auto', borderBottomLeftRadius: 0, borderBottomRightRadius: 0 } as const;

export interface ReactionsViewProps {
  message: Pick<Message, 'id' | 'reactions'>;
  roomId: string;
  isOpen: boolean;
  /** The tab to open at; "all" when absent. */
  initialEmoji?: string;
  onClose: () => void;
}

function TabButton({ tab, selected, onPress }: { tab: ReactionTab; selected: boolean; onPress: () => void }) {
  const theme = useTheme();
  const label = tab.emoji ?? t('chat.reactions.all', 'All');
  return (
    <Pressable
      testID={`reactions-tab-${tab.emoji ?? 'all'}`}
      accessibilityRole="tab"
      aria-selected={selected}
      onPress={onPress}
      style={{
        flexDirection: 'row',
        alignItems: 'center',
        gap: space(1),
        paddingHorizontal: space(3),
        paddingVertical: space(2),
        borderBottomWidth: px(theme.borderWidth.medium),
        borderBottomColor: selected ? theme.primary : 'transparent',
      }}
    >
      <Text weight={selected ? 'semibold' : 'normal'}>{label}</Text>
      <Caption>{String(tab.count)}</Caption>
    </Pressable>
  );
}

function ReactionsContent({ message, roomId, initialEmoji }: Pick<ReactionsViewProps, 'message' | 'roomId' | 'initialEmoji'>) {
  const theme = useTheme();
  const tabs = useMemo(() => buildTabs(message.reactions), [message.reactions]);
  const [selected, setSelected] = useState(initialEmoji ?? ALL_TAB_KEY);
  // A tab whose last reaction went away falls back to "all".
  const tab = tabs.find((candidate) => candidate.key === selected) ?? tabs[0];
  const people = useRoomPeople(roomId, tabs[0].userIds);
  const emojiOf = useMemo(() => {
    const byUser = new Map<string, string[]>();
    for (const candidate of tabs.slice(1)) {
      for (const userId of candidate.userIds) byUser.set(userId, [...(byUser.get(userId) ?? []), candidate.emoji ?? '']);
    }
    return byUser;
  }, [tabs]);
  return (
    <View testID="reactions-view" style={{ paddingBottom: space(4) }}>
      <ScrollView
        horizontal
        accessibilityRole="tablist"
        style={{ borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle, paddingHorizontal: space(4), flexGrow: 0 }}
      >
        {tabs.map((candidate) => (
          <TabButton key={candidate.key} tab={candidate} selected={candidate.key === tab.key} onPress={() => setSelected(candidate.key)} />
        ))}
      </ScrollView>
      <ScrollView testID="reactions-list" style={{ maxHeight: REACTIONS_LIST_MAX_HEIGHT }} contentContainerStyle={{ paddingHorizontal: space(6), paddingTop: space(2) }}>
        {tab.userIds.map((userId) => {
          const person = people.get(userId);
          const name = person?.name || person?.email || t('chat.reactions.unknownUser', 'Unknown user');
          return (
            <View key={userId} testID={`reactions-user-${userId}`} style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), paddingVertical: space(2) }}>
              <UserAvatar size="small" name={name} picture={person?.picture ?? undefined} />
              <View style={{ flex: 1, minWidth: 0 }}>
                <Text numberOfLines={1} weight="medium">
                  {name}
                </Text>
                {person?.email && person.name ? <Caption numberOfLines={1}>{person.email}</Caption> : null}
              </View>
              {tab.key === ALL_TAB_KEY ? <Text>{(emojiOf.get(userId) ?? []).join(' ')}</Text> : null}
            </View>
          );
        })}
      </ScrollView>
    </View>
  );
}

// Who reacted with what: an "all" tab and one per emoji, each listing the people. A dialog with a pointer, a sheet
// on touch screens. The content mounts with each opening, so it starts at the tab it was opened at.
export function ReactionsView({ message, roomId, isOpen, initialEmoji, onClose }: ReactionsViewProps) {
  const touch = useUsingTouch();
  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      accessibilityLabel={t('chat.reactions.title', 'Reactions')}
      containerStyles={touch ? SHEET_STYLE : { width: REACTIONS_DIALOG_WIDTH }}
    >
      <Modal.Header title={t('chat.reactions.title', 'Reactions')} description={touch ? t('chat.reactions.view', 'View reactions') : undefined} onClose={onClose} />
      <ReactionsContent key={initialEmoji ?? ALL_TAB_KEY} message={message} roomId={roomId} initialEmoji={initialEmoji} />
    </Modal>
  );
}
