import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Caption, Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Markdown } from '@/components/Markdown';
import { Tooltip } from '@/components/overlays';
import { useDatetimeFormatters } from '@/lib/i18n';
import { taskItemId, type TaskItem } from '@/lib/tasks';
import { space, useTheme } from '@/lib/theme';

import { StateBadge } from './StateBadge';
import { taskBadge, taskRowIcon, taskRowName, taskRowObjective, taskRowTooltip } from './taskRow';

export interface TaskRowProps {
  item: TaskItem;
  onPress: (item: TaskItem) => void;
}

/** One task: where it was asked, when, what for, and how it stands. */
export function TaskRow({ item, onPress }: TaskRowProps) {
  const theme = useTheme();
  const { formatTimestampToRelative } = useDatetimeFormatters();
  const badge = taskBadge(item);
  const id = taskItemId(item);
  const [hovered, setHovered] = useState(false);
  return (
    <Pressable
        testID={`task-row-${id}`}
        accessibilityRole="button"
        onPress={() => onPress(item)}
        onHoverIn={() => setHovered(true)}
        onHoverOut={() => setHovered(false)}
        style={({ pressed }) => ({
          flexDirection: 'row',
          alignItems: 'flex-start',
          gap: space(3),
          paddingHorizontal: space(4),
          paddingVertical: space(3),
          backgroundColor: pressed ? theme.color.gray[10] : hovered ? theme.color.gray[5] : 'transparent',
          borderBottomWidth: 1,
          borderBottomColor: theme.border.subtle,
        })}
      >
        <View style={{ paddingTop: 2 }}>
          <Icon name={taskRowIcon(item)} size="small" color={theme.secondary} />
        </View>
        <View style={{ flex: 1, minWidth: 0, gap: space(1) }}>
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <View style={{ flex: 1, minWidth: 0 }}>
              <Tooltip content={taskRowTooltip(item)} position="bottom-start">
                <Text weight="semibold" numberOfLines={1}>
                  {taskRowName(item) || taskRowObjective(item)}
                </Text>
              </Tooltip>
            </View>
            {item.createdAt ? <Caption numberOfLines={1}>{formatTimestampToRelative(item.createdAt)}</Caption> : null}
          </View>
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <View style={{ flex: 1, minWidth: 0 }}>
              {item.objective ? <Markdown content={item.objective} singleLinePreview muted withoutImages /> : <Caption numberOfLines={1}>{taskRowObjective(item)}</Caption>}
            </View>
            <StateBadge testID={`task-state-${id}`} icon={badge.icon} intent={badge.intent} label={badge.label} />
          </View>
        </View>
    </Pressable>
  );
}
