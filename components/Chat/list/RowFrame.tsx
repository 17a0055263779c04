import React, { createContext, memo, useContext, type ReactElement } from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import { useRowRelease, type RowHeights, type RowReleaseQueue } from './rowRelease';
import type { MessageListRow } from './rows';

// One row of the list: the dividers above the message, then the message itself.

function DateDivider({ timestamp }: { timestamp: string }) {
  const theme = useTheme();
  const { formatTimestampToDateLabel } = useDatetimeFormatters();
  return (
    <View testID="date-divider" style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), paddingHorizontal: space(4), paddingVertical: space(2) }}>
      <View style={{ flex: 1, height: 1, backgroundColor: theme.border.subtle }} />
      <Caption weight="medium">{formatTimestampToDateLabel(timestamp)}</Caption>
      <View style={{ flex: 1, height: 1, backgroundColor: theme.border.subtle }} />
    </View>
  );
}

function UnreadDivider() {
  const theme = useTheme();
  const accent = theme.error;
  return (
    <View testID="unread-divider" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), paddingHorizontal: space(4), paddingVertical: space(1) }}>
      <View style={{ flex: 1, height: 1, backgroundColor: accent }} />
      <View style={{ paddingHorizontal: space(2), borderRadius: px(theme.borderRadius.xsmall), backgroundColor: accent }}>
        <Caption weight="semibold" style={{ color: theme.background }}>
          {t('chat.list.newDivider', 'New')}
        </Caption>
      </View>
    </View>
  );
}

export interface RowFrameProps {
  row: MessageListRow;
  renderMessage: (row: MessageListRow) => ReactElement;
}

export const DeferRowsContext = createContext<{ queue: RowReleaseQueue | null; heights: RowHeights } | null>(null);

const ESTIMATED_ROW_HEIGHT = 72;

// A row that arrives while the list is already shown (a page above, a row scrolled into the draw distance) waits
// for its turn in a box of its last known height, so a page of rows is never drawn in one long task. Rows of the
// first screen are drawn at once.
function DeferredRow({ row, renderMessage, queue, heights }: RowFrameProps & { queue: RowReleaseQueue | null; heights: RowHeights | null }) {
  const ready = useRowRelease(queue);
  if (!ready) return <View style={{ height: heights?.get(row.key) ?? ESTIMATED_ROW_HEIGHT }} />;
  return (
    <View
      onLayout={heights ? (e) => heights.set(row.key, e.nativeEvent.layout.height) : undefined}
      {...({ dataSet: { grouped: row.isGrouped ? 'true' : 'false' } } as object)}
    >
      {row.decorations.showDateDivider ? <DateDivider timestamp={row.message.timestamp} /> : null}
      {row.decorations.showUnreadDivider ? <UnreadDivider /> : null}
      {renderMessage(row)}
    </View>
  );
}

export const RowFrame = memo(function RowFrame({ row, renderMessage }: RowFrameProps) {
  const deferring = useContext(DeferRowsContext);
  // Keyed by the row: a cell the list hands another row starts over rather than showing the row it held.
  return <DeferredRow key={row.key} row={row} renderMessage={renderMessage} queue={deferring?.queue ?? null} heights={deferring?.heights ?? null} />;
});
