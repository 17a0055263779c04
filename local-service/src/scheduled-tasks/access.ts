import type { Person } from '../auth/identity';
import { objectBody, signedIn, type ChatContext } from '../chat/guard';
import { BadRequest, readJson, sendError } from '../http';
import type { RouteContext } from '../router';

import type { ScheduledTasks, Target, TaskRecord } from './tasks';

// Who may reach which task: the signed-in person of this workspace, a task they own or whose owning channel they
// are in, a change made from the current generation, destinations and owners among their rooms.

export type TaskAccess = ReturnType<typeof taskAccess>;

export function taskAccess(chat: ChatContext, tasks: ScheduledTasks) {
  const guard = (ctx: RouteContext): Person | undefined => {
    const person = signedIn(chat, ctx);
    if (!person) return undefined;
    if (ctx.params.workspaceId !== chat.store().workspaceId) {
      sendError(ctx.res, 404, { error: 'Workspace not found', code: 'workspace_not_found' });
      return undefined;
    }
    return person;
  };

  const canSee = (task: TaskRecord, userId: string): boolean => {
    if (task.owner) {
      const room = chat.store().rooms.get(task.owner.id);
      return !!room && chat.store().isMember(room, userId);
    }
    return task.created_by === userId;
  };

  const taskOf = (ctx: RouteContext, person: Person): TaskRecord | undefined => {
    const task = tasks.tasks.get(ctx.params.taskId ?? '');
    if (!task || !canSee(task, person.userId)) {
      sendError(ctx.res, 404, { error: 'This task was not found.', code: 'not_found' });
      return undefined;
    }
    return task;
  };

  // A change names the generation it was made from: one made from a stale copy is refused.
  const changeOf = async (ctx: RouteContext) => {
    const person = guard(ctx);
    const task = person && taskOf(ctx, person);
    if (!person || !task) return undefined;
    const body = objectBody(await readJson(ctx.req));
    if (body.generation !== task.generation) {
      sendError(ctx.res, 409, { error: 'This task was changed elsewhere.', code: 'generation_conflict' });
      return undefined;
    }
    return { person, task, body };
  };

  const checkRoom = (target: Target, person: Person) => {
    if ('new_thread' in target) return;
    const room = chat.store().rooms.get(target.channel_id);
    if (!room || !chat.store().isMember(room, person.userId)) throw new BadRequest('You cannot post in this destination.');
  };

  const checkOwner = (raw: unknown, person: Person): TaskRecord['owner'] => {
    if (raw == null) return null;
    const owner = objectBody(raw);
    if (owner.type !== 'channel' || typeof owner.id !== 'string') throw new BadRequest('owner must be { type: "channel", id }');
    const room = chat.store().rooms.get(owner.id);
    if (!room || room.kind !== 'CHANNEL' || !chat.store().isMember(room, person.userId)) throw new BadRequest('Only a channel you are in can own a task.');
    return { type: 'channel', id: owner.id };
  };

  return { guard, canSee, taskOf, changeOf, checkRoom, checkOwner };
}
