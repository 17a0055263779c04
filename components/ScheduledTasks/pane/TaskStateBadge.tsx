import React from 'react';
import { View } from 'react-native';

import { Text } from '@/components/kit';
import { t } from '@/lib/i18n';
import { isTaskActive, type ScheduledTask } from '@/lib/scheduled-tasks';
import { INTENT_COLORS, px, space, useTheme } from '@/lib/theme';

export const taskStateLabel = (active: boolean) => (active ? t('scheduledTasks.state.active', 'Active') : t('scheduledTasks.state.paused', 'Paused'));

/** Active or paused, as a small chip. */
export function TaskStateBadge({ task }: { task: Pick<ScheduledTask, 'state' | 'taskId'> }) {
  const theme = useTheme();
  const active = isTaskActive(task);
  const colors = INTENT_COLORS(theme)[active ? 'success' : 'neutral'];
  const label = taskStateLabel(active);
  return (
    <View testID={`task-state-${task.taskId}`} accessibilityLabel={label} style={{ paddingHorizontal: space(2), paddingVertical: 2, borderRadius: px(theme.borderRadius.max), backgroundColor: colors.background }}>
      <Text size="xxsmall" weight="semibold" color={colors.color}>
        {label}
      </Text>
    </View>
  );
}
