import type { ChatContext } from '../chat/guard';
import { SEEDED_PEOPLE, seededRoomId } from '../chat/seed';
import { stableUuid } from '../chat/ids';

import type { ScheduledTasks, TaskRecord } from './tasks';

// Two tasks of Alex's: a paused stand-up reminder in #general with a few runs behind it, and an active weekly
// summary the agent writes in #launch-plan.

const DAY_MS = 86400000;

export function seedScheduledTasks(tasks: ScheduledTasks, chat: ChatContext): void {
  const alex = SEEDED_PEOPLE[0].userId;
  const workspaceId = chat.store().workspaceId;
  const now = Date.now();
  const general = seededRoomId('general');
  const launch = seededRoomId('launch-plan');
  const seeded: TaskRecord[] = [
    {
      task_id: stableUuid('scheduled-task:standup'),
      workspace_id: workspaceId,
      version: 4,
      generation: 2,
      name: 'Stand-up reminder',
      owner: null,
      target: { channel_id: general, thread_root_id: null },
      message: { text: 'Stand-up in 15 minutes: what did you finish yesterday, and what is blocking you today?', delivery: 'message_only', kind: 'message' },
      schedule: { kind: 'cron', timezone: 'Europe/Berlin', cron: '30 9 * * 1-5' },
      state: 'paused',
      scheduled_runs: 3,
      created_at: now - 10 * DAY_MS,
      created_by: alex,
      next_run_at: null,
      runs: [3, 2, 1].map((daysAgo) => ({
        at: now - daysAgo * DAY_MS,
        outcome: 'posted' as const,
        inputId: stableUuid(`scheduled-run:standup:${daysAgo}`),
        messageId: null,
        roomId: general,
        threadRootId: null,
        agent: false,
        manual: false,
        reason: null,
      })),
      request: null,
    },
    {
      task_id: stableUuid('scheduled-task:launch-summary'),
      workspace_id: workspaceId,
      version: 1,
      generation: 1,
      name: 'Weekly launch summary',
      owner: null,
      target: { channel_id: launch, thread_root_id: null },
      message: { text: 'Summarise this week in #launch-plan: decisions made, open questions and what is due next week.', delivery: 'agent_output', kind: 'task' },
      schedule: { kind: 'cron', timezone: 'Europe/Berlin', cron: '0 16 * * 5' },
      state: 'active',
      scheduled_runs: 0,
      created_at: now - 2 * DAY_MS,
      created_by: alex,
      next_run_at: null,
      runs: [],
      request: null,
    },
  ];
  for (const task of seeded) {
    if (task.state === 'active') tasks.plan(task, now);
    tasks.tasks.set(task.task_id, task);
  }
}
