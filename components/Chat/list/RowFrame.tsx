import React, { createContext, memo, useContext, useDeferredValue, useMemo, type ReactElement } from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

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

/**
 * On once the list has settled: a row that mounts or is recycled to another message draws that message in a
 * deferred, interruptible render. A page that lands makes the list lay out rows at the old offset before it
 * corrects the offset, and the rows passed through on the way are never drawn; the rest are drawn a few at a
 * time between frames instead of all in the task that took the page.
 */
export const DeferRowsContext = createContext(false);

/** Stands for a row until its message is drawn: about one short message high. */
const PENDING_ROW_HEIGHT = 72;

export const RowFrame = memo(function RowFrame({ row, renderMessage }: RowFrameProps) {
  const defer = useContext(DeferRowsContext);
  const deferred = useDeferredValue<MessageListRow | null>(row, defer ? null : row);
  const shown = defer ? deferred : row;
  // The same element while the row is the same: a deferred pass with nothing new re-renders nothing.
  const message = useMemo(() => (shown ? renderMessage(shown) : null), [shown, renderMessage]);
  if (!shown) return <View style={{ height: PENDING_ROW_HEIGHT }} />;
  return (
    <View {...({ dataSet: { grouped: shown.isGrouped ? 'true' : 'false' } } as object)}>
      {shown.decorations.showDateDivider ? <DateDivider timestamp={shown.message.timestamp} /> : null}
      {shown.decorations.showUnreadDivider ? <UnreadDivider /> : null}
      {message}
    </View>
  );
});
