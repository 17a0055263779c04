import type { IconName } from '@/components/kit/icons';
import type { WorkSessionDisplayState } from '@/lib/tasks';
import type { EIntent } from '@/lib/theme';

import { TASK_STATE_BADGES } from './taskRow';

// How a session's display state is drawn.

const SESSION_BADGES: Record<WorkSessionDisplayState, { icon: IconName | 'spinner'; intent: EIntent }> = {
  needs_input: { icon: 'alert', intent: 'warning' },
  ...TASK_STATE_BADGES,
};

/** A running session spins only where there is room for it (large, non-touch screens); elsewhere a still icon. */
export function workSessionBadge(state: WorkSessionDisplayState | undefined, allowSpinner: boolean): { icon: IconName | 'spinner'; intent: EIntent } {
  if (!state) return { icon: 'circle', intent: 'secondary' };
  const badge = SESSION_BADGES[state];
  if (badge.icon === 'spinner' && !allowSpinner) return { icon: 'in-progress', intent: badge.intent };
  return badge;
}
