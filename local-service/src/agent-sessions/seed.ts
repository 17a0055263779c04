import { randomUUID } from 'node:crypto';

import { CORVESSA_ID, type ContentItem, type Room } from '../chat/model';
import { seededRoomId, userIdOf } from '../chat/seed';
import type { ChatStore } from '../chat/store';

import { newAgentSession, newSessionMessage, objectiveText, pushOutput, titleOf, triggerSessionMessage } from './records';
import { ROUTING_RATIONALE, TASK_SCRIPT, settledRoomItems, storedItem, toolItems, type StreamItem } from './script';
import { sessionMessageId, sessionRecord, type AgentSession, type SessionMessage } from './session';

// Two tasks Alex gave the agent in their direct message, so the Tasks list and the session screens have
// something to show: one finished with its file, one stopped after its research.

const MENTION = `{@}[Corvessa](${CORVESSA_ID})`;

export interface SeedTask {
  text: string;
  answer: string;
  // how many script steps ran before it ended; all of them means it completed
  steps: number;
}

const SEED_TASKS: readonly SeedTask[] = [
  { text: `${MENTION} Please draft the launch plan for press week as a file we can share.`, answer: 'Thursday', steps: TASK_SCRIPT.length },
  { text: 'task: compare three survey tools for the onboarding study', answer: '', steps: 2 },
];

/** A task that ran to its end (or was stopped after `steps` steps) in the room, given by `alex` (any person's id). */
export function seedTask(store: ChatStore, room: Room, plan: SeedTask, alex = userIdOf('alex')): AgentSession {
  const last = room.all.length ? room.messages.get(room.all[room.all.length - 1])!.at : 0;
  // A room's ids only rise: the tasks sit at its newest message, so the order of rooms and threads stays as seeded.
  let at = last;
  const trigger = store.addMessage(room, { userId: alex, content: [{ type: 'text', text: plan.text, stream_index: 0 }], at });
  const objective = objectiveText(plan.text);
  const session = newAgentSession(room, {
    ownerId: alex,
    triggerMessage: triggerSessionMessage(trigger.id, at, alex, [{ type: 'text', text: plan.text, stream_index: 0 }]),
    threadRootId: trigger.id,
    title: titleOf(objective),
    objective,
    at,
    runningSince: null,
  });
  const roomItems: StreamItem[] = [{ content: ROUTING_RATIONALE, msg_type: 'router_rationale', routing_route: 'agent_loop', has_steps: true, execution_started: true, is_complete: true }];
  const message = (role: SessionMessage['role'], content: SessionMessage['content'], extra: Partial<SessionMessage> = {}): SessionMessage => {
    at += 40000;
    const made = newSessionMessage({
      id: sessionMessageId(at),
      createdAt: at,
      receivedAt: at,
      role,
      authorId: role === 'assistant' ? CORVESSA_ID : alex,
      clientSubmissionId: role === 'user' ? randomUUID() : null,
      content,
      ...extra,
    });
    session.messages.push(made);
    return made;
  };
  const output = (step: number, text: string, call: string, extra: Partial<AgentSession['outputs'][number]> = {}) => {
    pushOutput(session, { step, rationale: session.outputCursor === 0 ? ROUTING_RATIONALE : '', text, calls: [{ name: call, status: 'completed' }], ...extra });
  };


  TASK_SCRIPT.slice(0, plan.steps).forEach((step) => {
    if (step.kind === 'question') {
      const questionId = randomUUID();
      const ask: StreamItem = { content: step.text, msg_type: 'ask_user', question_id: questionId, options: step.options, is_complete: true };
      message('assistant', [storedItem(ask, 0)]);
      output(session.completedSteps + 1, '', 'ask_user', { question: step.text });
      roomItems.push(ask, { content: plan.answer, msg_type: 'answer_given', question_id: questionId, is_complete: true });
      message('user', [{ type: 'text', text: plan.answer, msg_type: 'answer', stream_index: 0 }], { answersQuestionId: questionId });
      return;
    }
    const items = step.kind === 'tool' ? toolItems(step, []) : [{ content: step.text(session.title, plan.answer, []), msg_type: 'answer', is_complete: true }];
    session.completedSteps += 1;
    message('assistant', items.map(storedItem), { streamId: `${session.sessionId}:g1:s${session.completedSteps}:a0`, createdAt: at + 5000 });
    const text = String(items.find((i) => i.msg_type === 'step_update' && i.content)?.content ?? items[items.length - 1].content);
    output(session.completedSteps, text, step.kind === 'tool' ? step.tool : 'send_message', {
      progress: step.kind === 'tool' ? [step.result] : [],
      files: step.kind === 'tool' && step.file ? [step.file(session.title, plan.answer)] : [],
      deliveryReason: step.kind === 'answer' ? 'Delivered as the answer in the conversation.' : '',
    });
    roomItems.push(...items);
  });

  const completed = plan.steps >= TASK_SCRIPT.length;
  session.state = completed ? 'completed' : 'stopped';
  session.reason = completed ? '' : 'Stopped by the user.';
  session.completedAt = at + 20000;
  session.elapsedMs = session.completedAt - session.startedAt;
  session.updatedAt = session.completedAt;
  session.acceptedCursor = 1;
  session.ran = completed ? ['answer'] : ['stop'];

  const content: ContentItem[] = settledRoomItems(roomItems).map(storedItem);
  // Like the seeded history's answers, it stands in the room rather than in a thread.
  const answer = store.addMessage(room, { userId: CORVESSA_ID, role: 'assistant', content, at: session.completedAt, threadRootId: null, triggeringMessageId: trigger.id });
  answer.agentSession = sessionRecord(session);
  answer.agentSessionSummary = { response_id: answer.id, revision: session.outputCursor, state: session.state, published_message_id: answer.id };
  session.answerId = answer.id;
  store.markRead(room, alex, answer.id);
  return session;
}

/** The seeded tasks, added to the seeded workspace's direct message between Alex and the agent. */
export function seedTasks(store: ChatStore): AgentSession[] {
  const room = store.rooms.get(seededRoomId('dm-alex-agent'));
  if (!room) return [];
  return SEED_TASKS.map((plan) => seedTask(store, room, plan));
}
