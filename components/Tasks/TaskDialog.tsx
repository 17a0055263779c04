import React from 'react';
import { View } from 'react-native';

import { Caption } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import type { TaskItem } from '@/lib/tasks';
import { space } from '@/lib/theme';

import { StateBadge } from './StateBadge';
import { taskBadge, taskRowObjective } from './taskRow';

export interface TaskDialogProps {
  item: TaskItem | null;
  onClose: () => void;
}

/** A task that has a session but no room or document to open: its task panel in a dialog. */
export function TaskDialog({ item, onClose }: TaskDialogProps) {
  if (!item) return null;
  const title = taskRowObjective(item);
  const badge = taskBadge(item);
  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={title}>
      <Modal.Header title={title} />
      <Modal.Body style={{ gap: space(3) }}>
        <View testID="task-dialog" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <StateBadge icon={badge.icon} intent={badge.intent} label={badge.label ?? t('tasks.state.done', 'Done')} />
        </View>
        {item.reason ? <Caption>{item.reason}</Caption> : null}
      </Modal.Body>
    </Modal>
  );
}
