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
  // What every seeded task shares: no owning room, posting in the room itself, no create to tell a retry from.
  const seededTask = (key: string, roomId: string, fields: Omit<TaskRecord, 'task_id' | 'workspace_id' | 'owner' | 'target' | 'created_by' | 'next_run_at' | 'request'>): TaskRecord => ({
    task_id: stableUuid(`scheduled-task:${key}`),
    workspace_id: workspaceId,
    owner: null,
    target: { channel_id: roomId, thread_root_id: null },
    created_by: alex,
    next_run_at: null,
    request: null,
    ...fields,
  });
  const seeded: TaskRecord[] = [
    seededTask('standup', general, {
      version: 4,
      generation: 2,
      name: 'Stand-up reminder',
      message: { text: 'Stand-up in 15 minutes: what did you finish yesterday, and what is blocking you today?', delivery: 'message_only', kind: 'message' },
      schedule: { kind: 'cron', timezone: 'Europe/Berlin', cron: '30 9 * * 1-5' },
      state: 'paused',
      scheduled_runs: 3,
      created_at: now - 10 * DAY_MS,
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
    }),
    seededTask('launch-summary', launch, {
      version: 1,
      generation: 1,
      name: 'Weekly launch summary',
      message: { text: 'Summarise this week in #launch-plan: decisions made, open questions and what is due next week.', delivery: 'agent_output', kind: 'task' },
      schedule: { kind: 'cron', timezone: 'Europe/Berlin', cron: '0 16 * * 5' },
      state: 'active',
      scheduled_runs: 0,
      created_at: now - 2 * DAY_MS,
      runs: [],
    }),
  ];
  for (const task of seeded) {
    if (task.state === 'active') tasks.plan(task, now);
    tasks.tasks.set(task.task_id, task);
  }
}
