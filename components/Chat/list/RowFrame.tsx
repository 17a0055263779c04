import React, { memo, type ReactElement } from 'react';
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

export const RowFrame = memo(function RowFrame({ row, renderMessage }: RowFrameProps) {
  return (
    <View {...({ dataSet: { grouped: row.isGrouped ? 'true' : 'false' } } as object)}>
      {row.decorations.showDateDivider ? <DateDivider timestamp={row.message.timestamp} /> : null}
      {row.decorations.showUnreadDivider ? <UnreadDivider /> : null}
      {renderMessage(row)}
    </View>
  );
});
