import type { IconName } from '@/components/kit/icons';
import type { WorkSessionDisplayState } from '@/lib/tasks';
import type { EIntent } from '@/lib/theme';

// How a session's display state is drawn.

const SESSION_BADGES: Record<WorkSessionDisplayState, { icon: IconName | 'spinner'; intent: EIntent }> = {
  needs_input: { icon: 'alert', intent: 'warning' },
  running: { icon: 'spinner', intent: 'primary' },
  waiting: { icon: 'clock', intent: 'warning' },
  paused: { icon: 'pause-circle', intent: 'warning' },
  completed: { icon: 'check-circle', intent: 'success' },
  stopped: { icon: 'stop', intent: 'error' },
  failed: { icon: 'failure', intent: 'error' },
};

/** A running session spins only where there is room for it (large, non-touch screens); elsewhere a still icon. */
export function workSessionBadge(state: WorkSessionDisplayState | undefined, allowSpinner: boolean): { icon: IconName | 'spinner'; intent: EIntent } {
  if (!state) return { icon: 'circle', intent: 'secondary' };
  const badge = SESSION_BADGES[state];
  if (badge.icon === 'spinner' && !allowSpinner) return { icon: 'in-progress', intent: badge.intent };
  return badge;
}
