import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import { getWorkSessionDisplayState, workSessionStateLabel, type WorkSessionSummary } from '@/lib/tasks';
import { space, useTheme } from '@/lib/theme';

import { StateBadge } from './StateBadge';
import { workSessionBadge } from './sessionRow';
import { channelTypeIcon } from './taskRow';

export interface WorkSessionRowProps {
  session: WorkSessionSummary;
  selected?: boolean;
  /** A running session spins only on large screens without touch. */
  allowSpinner: boolean;
  onPress: (session: WorkSessionSummary) => void;
}

export function WorkSessionRow({ session, selected, allowSpinner, onPress }: WorkSessionRowProps) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const [hovered, setHovered] = useState(false);
  const state = getWorkSessionDisplayState(session);
  const badge = workSessionBadge(state, allowSpinner);
  return (
    <Pressable
      testID={`session-row-${session.sessionId}`}
      accessibilityRole="button"
      accessibilityState={{ selected: !!selected }}
      onPress={() => onPress(session)}
      onHoverIn={() => setHovered(true)}
      onHoverOut={() => setHovered(false)}
      style={({ pressed }) => ({
        paddingHorizontal: space(3),
        paddingVertical: space(2),
        marginHorizontal: space(2),
        borderRadius: 8,
        gap: space(1),
        backgroundColor: selected || pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
      })}
    >
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Text weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
          {session.title?.trim() || t('workSessions.row.session', 'Session')}
        </Text>
        {session.updatedAt ? <Caption numberOfLines={1}>{formatTimestampToRelative(session.updatedAt)}</Caption> : null}
      </View>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
        <Icon name={channelTypeIcon(session.channelType) ?? 'hash'} size="xsmall" color={theme.secondary} />
        <Caption numberOfLines={1} style={{ flex: 1 }}>
          {session.channelName?.trim() || t('workSessions.row.channel', 'Channel')}
        </Caption>
        {state ? <StateBadge testID={`session-state-${session.sessionId}`} icon={badge.icon} intent={badge.intent} label={workSessionStateLabel(state)} /> : null}
      </View>
    </Pressable>
  );
}
