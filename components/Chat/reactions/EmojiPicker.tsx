import React, { memo, useEffect, useMemo, useRef, useState } from 'react';
import { Platform, Pressable, ScrollView, View, type NativeSyntheticEvent, type TextInputKeyPressEventData } from 'react-native';

import { Caption, Text, TextInput } from '@/components/kit';
import { t } from '@/lib/i18n';
import { customEmojiEntries, emojiImagesByShortcode, readEmojiHistory, searchEmojis, useEmojiCatalogue, useWorkspaceEmojis, type EmojiEntry } from '@/lib/emoji';
import { px, space, useTheme } from '@/lib/theme';

// A searchable emoji picker: the person's recent emoji, the workspace's own, then the data set by category. Search
// ranks like the composer's emoji suggestions (custom emoji first among equals).

export const EMOJI_PICKER_HEIGHT = 400;
export const EMOJI_PICKER_WIDTH = 352;
const CELL = 36;
const SEARCH_LIMIT = 96;

export interface EmojiPickerProps {
  workspaceId?: string | null;
  /** The account the recent emoji belong to. */
  userId?: string | null;
  /** Emoji the user already reacted with, highlighted. */
  selected?: ReadonlySet<string>;
  onSelect: (emoji: string) => void;
  /** Fills its container instead of the fixed popover size (the touch sheet). */
  fill?: boolean;
}

interface Section {
  key: string;
  title: string;
  entries: { emoji: string; label: string; imageUrl?: string }[];
}

function categoryTitle(category: string): string {
  switch (category) {
    case 'Smileys & Emotion':
      return t('chat.emoji.smileys', 'Smileys & emotion');
    case 'People & Body':
      return t('chat.emoji.people', 'People & body');
    case 'Animals & Nature':
      return t('chat.emoji.nature', 'Animals & nature');
    case 'Food & Drink':
      return t('chat.emoji.food', 'Food & drink');
    case 'Travel & Places':
      return t('chat.emoji.travel', 'Travel & places');
    case 'Activities':
      return t('chat.emoji.activities', 'Activities');
    case 'Objects':
      return t('chat.emoji.objects', 'Objects');
    case 'Symbols':
      return t('chat.emoji.symbols', 'Symbols');
    case 'Flags':
      return t('chat.emoji.flags', 'Flags');
    default:
      return category;
  }
}

function toCell(entry: EmojiEntry) {
  return { emoji: entry.emoji, label: entry.aliases[0] ?? entry.emoji, imageUrl: entry.imageUrl };
}

function buildSections(catalogue: readonly EmojiEntry[], custom: EmojiEntry[], recent: readonly string[], byEmoji: ReadonlyMap<string, EmojiEntry>): Section[] {
  const sections: Section[] = [];
  const recentCells = recent.map((emoji) => byEmoji.get(emoji)).filter((e): e is EmojiEntry => !!e).map(toCell);
  if (recentCells.length) sections.push({ key: 'recent', title: t('chat.emoji.recent', 'Recently used'), entries: recentCells });
  if (custom.length) sections.push({ key: 'custom', title: t('chat.emoji.custom', 'Workspace emoji'), entries: custom.map(toCell) });
  const byCategory = new Map<string, Section>();
  for (const entry of catalogue) {
    const category = entry.category ?? 'Symbols';
    let section = byCategory.get(category);
    if (!section) {
      section = { key: category, title: categoryTitle(category), entries: [] };
      byCategory.set(category, section);
      sections.push(section);
    }
    section.entries.push(toCell(entry));
  }
  return sections;
}

// A plain button per emoji on the web: the data set has nearly two thousand, and the picker must open at once.
const EmojiCell = memo(function EmojiCell({ emoji, label, imageUrl, selected, onSelect }: Section['entries'][number] & { selected: boolean; onSelect: (emoji: string) => void }) {
  const theme = useTheme();
  const image = imageUrl && /^https?:\/\//i.test(imageUrl) ? imageUrl : null;
  if (Platform.OS === 'web') {
    const rest = selected ? theme.color.blue[10] : 'transparent';
    return React.createElement(
      'button',
      {
        type: 'button',
        'data-testid': `emoji-option-${label}`,
        'aria-label': `:${label}:`,
        'aria-pressed': selected,
        title: `:${label}:`,
        onClick: () => onSelect(emoji),
        onMouseEnter: (e: React.MouseEvent<HTMLElement>) => (e.currentTarget.style.background = theme.activeHover),
        onMouseLeave: (e: React.MouseEvent<HTMLElement>) => (e.currentTarget.style.background = rest),
        style: {
          all: 'unset',
          boxSizing: 'border-box',
          width: CELL,
          height: CELL,
          display: 'inline-flex',
          alignItems: 'center',
          justifyContent: 'center',
          cursor: 'pointer',
          fontSize: 22,
          lineHeight: 1,
          borderRadius: px(theme.borderRadius.small),
          background: rest,
        },
      },
      image ? React.createElement('img', { src: image, alt: emoji, width: 22, height: 22, style: { objectFit: 'contain' } }) : emoji,
    );
  }
  return (
    <Pressable
      testID={`emoji-option-${label}`}
      accessibilityRole="button"
      accessibilityLabel={`:${label}:`}
      aria-pressed={selected}
      onPress={() => onSelect(emoji)}
      style={{ width: CELL, height: CELL, alignItems: 'center', justifyContent: 'center', borderRadius: px(theme.borderRadius.small), backgroundColor: selected ? theme.color.blue[10] : 'transparent' }}
    >
      <Text size="large">{emoji}</Text>
    </Pressable>
  );
});

export function EmojiPicker({ workspaceId, userId, selected, onSelect, fill = false }: EmojiPickerProps) {
  const theme = useTheme();
  const catalogue = useEmojiCatalogue();
  const workspaceEmojis = useWorkspaceEmojis(workspaceId);
  const images = useMemo(() => emojiImagesByShortcode(workspaceEmojis), [workspaceEmojis]);
  const customList = useMemo(() => workspaceEmojis.map((e) => ({ ...e, url: images.get(`:${e.name}:`) ?? e.url })), [workspaceEmojis, images]);
  const custom = useMemo(() => customEmojiEntries(customList), [customList]);
  const [keyword, setKeyword] = useState('');
  const scroller = useRef<ScrollView>(null);
  const offsets = useRef(new Map<string, number>());
  // Read once per opening (and once the workspace is known): the recents do not move under the pointer.
  const recent = useMemo(() => (userId && workspaceId ? readEmojiHistory(userId, workspaceId) : []), [userId, workspaceId]);

  // The first sections draw with the opening; the rest follow a frame later, so the picker appears at once.
  const [drawAll, setDrawAll] = useState(false);
  useEffect(() => {
    if (!catalogue || drawAll) return;
    const frame = requestAnimationFrame(() => setDrawAll(true));
    return () => cancelAnimationFrame(frame);
  }, [catalogue, drawAll]);
  const byEmoji = useMemo(() => new Map([...custom, ...(catalogue ?? [])].map((entry) => [entry.emoji, entry])), [custom, catalogue]);
  const sections = useMemo(() => (catalogue ? buildSections(catalogue, custom, recent, byEmoji) : []), [catalogue, custom, recent, byEmoji]);
  const results = useMemo(() => (keyword.trim() && catalogue ? searchEmojis(keyword, SEARCH_LIMIT, customList, catalogue) : null), [keyword, catalogue, customList]);

  // Letters typed into the search field are the field's, not the surrounding menu's type-to-select.
  const keepKeys = (event: NativeSyntheticEvent<TextInputKeyPressEventData>) => {
    if (event.nativeEvent.key !== 'Escape') (event as unknown as { stopPropagation?: () => void }).stopPropagation?.();
  };

  const grid = (cells: Section['entries']) => (
    <View style={{ flexDirection: 'row', flexWrap: 'wrap' }}>
      {cells.map((cell) => (
        <EmojiCell key={cell.emoji} {...cell} selected={!!selected?.has(cell.emoji)} onSelect={onSelect} />
      ))}
    </View>
  );

  return (
    <View
      testID="emoji-picker"
      accessibilityLabel={t('chat.message.addReaction', 'Add reaction')}
      style={fill ? { flex: 1, minHeight: 0 } : { width: EMOJI_PICKER_WIDTH, height: EMOJI_PICKER_HEIGHT }}
      // The menu around the picker must not take its presses as a choice.
      {...({ onPointerDown: (e: { stopPropagation: () => void }) => e.stopPropagation() } as object)}
    >
      <View style={{ padding: space(2), gap: space(2) }}>
        <TextInput
          testID="emoji-search"
          size="small"
          leftIcon="search"
          autoFocus={Platform.OS === 'web'}
          value={keyword}
          onChangeText={setKeyword}
          onKeyPress={keepKeys}
          placeholder={t('chat.emoji.search', 'Search emoji')}
          accessibilityLabel={t('chat.emoji.search', 'Search emoji')}
        />
        {!results && sections.length > 1 ? (
          <ScrollView horizontal showsHorizontalScrollIndicator={false} accessibilityRole="tablist" contentContainerStyle={{ gap: space(1) }}>
            {sections.map((section) => (
              <Pressable
                key={section.key}
                accessibilityRole="tab"
                accessibilityLabel={section.title}
                onPress={() => scroller.current?.scrollTo({ y: offsets.current.get(section.key) ?? 0, animated: false })}
                style={(state) => ({
                  width: 28,
                  height: 28,
                  alignItems: 'center',
                  justifyContent: 'center',
                  borderRadius: px(theme.borderRadius.small),
                  backgroundColor: (state as { hovered?: boolean }).hovered ? theme.activeHover : 'transparent',
                })}
              >
                <Text size="medium">{section.key === 'custom' ? '⭐' : section.key === 'recent' ? '🕘' : (section.entries[0]?.emoji ?? '')}</Text>
              </Pressable>
            ))}
          </ScrollView>
        ) : null}
      </View>
      <ScrollView ref={scroller} style={{ flex: 1, minHeight: 0 }} contentContainerStyle={{ paddingHorizontal: space(2), paddingBottom: space(2) }}>
        {!catalogue ? (
          <Caption style={{ padding: space(2) }}>{t('chat.emoji.loading', 'Loading emoji...')}</Caption>
        ) : results ? (
          results.length ? (
            grid(results.map((r) => ({ emoji: r.emoji, label: r.alias, imageUrl: r.imageUrl })))
          ) : (
            <Caption style={{ padding: space(2) }}>{t('chat.emoji.noResults', 'No emoji found')}</Caption>
          )
        ) : (
          (drawAll ? sections : sections.slice(0, 3)).map((section) => (
            <View key={section.key} onLayout={(e) => offsets.current.set(section.key, e.nativeEvent.layout.y)} testID={`emoji-section-${section.key}`}>
              <Caption weight="semibold" style={{ paddingVertical: space(1), paddingHorizontal: space(1) }}>
                {section.title}
              </Caption>
              {grid(section.entries)}
            </View>
          ))
        )}
      </ScrollView>
    </View>
  );
}
