import { randomUUID } from 'node:crypto';

import { AGENT_QUESTION, answerFor, asksForQuestion, growingPrefixes, type AskedQuestion } from './agentAnswers';
import { CORVESSA_ID, messageText, type ChatMessage, type Room } from './model';
import type { ChatStore } from './store';
import { messageToWire } from './wire';

// The product's agent, scripted: it answers in a direct message with it and wherever a message mentions it. An
// answer streams as status updates (pending, thinking), chunks that carry the whole answer so far, a completion,
// and then the stored answer. Each run of one question is a generation of one agent session, so a regenerated
// answer supersedes the earlier one on every client. Asked to ask a question ("ask me a question"), the agent
// streams a question and waits; `answer_question` with that question's id lets it go on.

export interface AgentSettings {
  chunks: number;
  intervalMs: number;
  // the pause between "thinking" and the first chunk
  thinkingMs: number;
}

export const DEFAULT_AGENT_SETTINGS: AgentSettings = { chunks: 30, intervalMs: 10, thinkingMs: 300 };
export const MAX_AGENT_CHUNKS = 2000;

// The stored form of a mention of the agent: brace-at-brace, the label in brackets, the agent's id in parentheses.
const AGENT_MENTION = new RegExp(String.raw`\{@\}\[(?:\\.|[^\]\\])*\]\(\s*${CORVESSA_ID}\s*\)`, 'i');

export const mentionsAgent = (text: string) => AGENT_MENTION.test(text);

export type Announce = (room: Room, data: Record<string, unknown>) => void;

interface Step {
  delay: number;
  run: () => void;
}

interface Run {
  roomId: string;
  triggerId: string;
  generation: number;
  timer: NodeJS.Timeout | null;
  // The question the run waits on, and what it does once answered.
  waiting: { questionId: string; resume: (answer: string) => Step[] } | null;
}

/** One item of an answer as it streams (`messages_until_now`) and as it is stored. */
type AnswerItem = { content: string } & Record<string, unknown>;

/** What an answer to a question came to. */
export type AnswerOutcome = 'accepted' | 'repeated' | 'no_question';

interface Session {
  sessionId: string;
  generation: number;
  regenerations: number;
}

export class ScriptedAgent {
  settings: AgentSettings = { ...DEFAULT_AGENT_SETTINGS };
  private runs = new Map<string, Run>();
  private sessions = new Map<string, Session>();
  // "<room>|<trigger>|<question>" -> the request id of its accepted answer, so a retried answer is confirmed again
  private acceptedAnswers = new Map<string, string>();
  answersStored = 0;

  constructor(
    private readonly store: () => ChatStore,
    private readonly announce: Announce,
    // told about every new stored answer (the gateway announces the thread's new counters)
    private readonly stored: (room: Room, message: ChatMessage) => void = () => {},
  ) {}

  /** Whether the agent takes up this message: a person's message in a direct message with it, or one mentioning it. */
  answers(room: Room, message: ChatMessage): boolean {
    if (message.userId === CORVESSA_ID || message.role !== 'user') return false;
    if (room.kind === 'DM' && this.store().isMember(room, CORVESSA_ID)) return true;
    return message.content.some((item) => typeof item.text === 'string' && mentionsAgent(item.text));
  }

  running(roomId: string): string[] {
    return [...this.runs.values()].filter((r) => r.roomId === roomId).map((r) => r.triggerId);
  }

  start(room: Room, trigger: ChatMessage): void {
    const key = `${room.id}|${trigger.id}`;
    this.stop(key);
    const earlier = this.sessions.get(key) ?? this.sessionOfStoredAnswer(room, trigger.id);
    const session: Session = earlier
      ? { sessionId: earlier.sessionId, generation: earlier.generation + 1, regenerations: earlier.regenerations + 1 }
      : { sessionId: randomUUID(), generation: 1, regenerations: 0 };
    this.sessions.set(key, session);
    const run: Run = { roomId: room.id, triggerId: trigger.id, generation: session.generation, timer: null, waiting: null };
    this.runs.set(key, run);

    const { chunks, intervalMs, thinkingMs } = this.settings;
    const scope = trigger.threadRootId ?? trigger.id;
    const question = messageText(trigger);
    const text = answerFor(question, session.regenerations);
    const agentSession = (state: string) => ({
      version: 1,
      workspace_id: room.workspaceId,
      session_id: session.sessionId,
      generation: session.generation,
      output_cursor: 0,
      state,
      channel_id: room.id,
    });
    const base = () => ({ channel_id: room.id, triggering_message_id: trigger.id, thread_root_id: scope });
    // Chunks that grow `text` after the items already streamed, each carrying the whole answer so far.
    const chunkSteps = (before: AnswerItem[], grown: string, firstDelay: number): Step[] => {
      const prefixes = growingPrefixes(grown, chunks);
      return prefixes.map((prefix, i) => ({
        delay: i === 0 ? firstDelay : intervalMs,
        run: () =>
          this.announce(room, {
            event: 'ai_chunk_broadcast',
            ...base(),
            content: prefix.slice(i === 0 ? 0 : prefixes[i - 1].length),
            messages_until_now: [...before, { content: prefix, msg_type: 'answer', is_complete: i === prefixes.length - 1 }],
            agent_session: agentSession('running'),
          }),
      }));
    };
    const finish = (full: string, items: AnswerItem[]): Step => ({
      delay: intervalMs,
      run: () => {
        this.announce(room, { event: 'ai_complete', ...base(), full_response: full, agent_session: agentSession('completed') });
        const stored = this.storeAnswer(room, trigger, scope, items, agentSession('completed'));
        this.runs.delete(key);
        this.announce(room, { event: 'new_message', ...messageToWire(this.store(), room, stored) });
        this.stored(room, stored);
      },
    });
    const statuses: Step[] = [
      { delay: 0, run: () => this.announce(room, { event: 'status_update', status: 'pending', original_message_id: trigger.originalMessageId, ...base(), agent_session: agentSession('running') }) },
      { delay: intervalMs, run: () => this.announce(room, { event: 'status_update', status: 'thinking', original_message_id: trigger.originalMessageId, ...base(), agent_session: agentSession('running') }) },
    ];

    let steps: Step[];
    if (asksForQuestion(question)) {
      const asked: AskedQuestion = { ...AGENT_QUESTION, questionId: `q-${randomUUID()}` };
      const intro: AnswerItem = { content: asked.intro, msg_type: 'answer', is_complete: true };
      const ask: AnswerItem = {
        content: asked.question,
        msg_type: 'ask_user',
        question_id: asked.questionId,
        options: asked.options,
        is_complete: true,
      };
      const askStep: Step = {
        delay: intervalMs,
        run: () => {
          this.announce(room, {
            event: 'ai_chunk_broadcast',
            ...base(),
            content: asked.question,
            messages_until_now: [intro, ask],
            agent_session: agentSession('waiting'),
          });
          run.waiting = {
            questionId: asked.questionId,
            resume: (answer) => {
              const reply = `${asked.thanks(answer)}\n\n${text}`;
              const done = [intro, ask];
              return [...chunkSteps(done, reply, intervalMs), finish(reply, [...done, { content: reply, msg_type: 'answer', is_complete: true }])];
            },
          };
        },
      };
      steps = [...statuses, ...chunkSteps([], asked.intro, thinkingMs), askStep];
    } else {
      steps = [...statuses, ...chunkSteps([], text, thinkingMs), finish(text, [{ content: text, msg_type: 'answer', is_complete: true }])];
    }
    // The first status goes out at once, after the question itself.
    steps[0].run();
    this.play(key, run, steps.slice(1));
  }

  /**
   * An answer to the question a run waits on: accepted once (the run goes on), a retry of the accepted request
   * confirmed again, anything else refused.
   */
  answer(room: Room, triggerId: string, questionId: string, requestId: string, answer: string): AnswerOutcome {
    const key = `${room.id}|${triggerId}`;
    const answered = this.acceptedAnswers.get(`${key}|${questionId}`);
    if (answered !== undefined && answered === requestId) return 'repeated';
    const run = this.runs.get(key);
    if (!run?.waiting || run.waiting.questionId !== questionId) return 'no_question';
    const { resume } = run.waiting;
    run.waiting = null;
    this.acceptedAnswers.set(`${key}|${questionId}`, requestId);
    this.play(key, run, resume(answer));
    return 'accepted';
  }

  // Each step runs only while this run is still the current one for its question.
  private play(key: string, run: Run, steps: Step[]): void {
    const next = (index: number) => {
      if (this.runs.get(key) !== run || index >= steps.length) return;
      run.timer = setTimeout(() => {
        run.timer = null;
        if (this.runs.get(key) !== run) return;
        steps[index].run();
        next(index + 1);
      }, steps[index].delay);
    };
    next(0);
  }

  /** Stops a running answer; answers whether one was running. Nothing of it is stored. */
  cancel(room: Room, triggerId: string): boolean {
    const key = `${room.id}|${triggerId}`;
    const run = this.runs.get(key);
    if (!run) return false;
    this.stop(key);
    const session = this.sessions.get(key)!;
    const trigger = room.messages.get(triggerId);
    this.announce(room, {
      event: 'ai_cancelled',
      channel_id: room.id,
      triggering_message_id: triggerId,
      thread_root_id: trigger?.threadRootId ?? triggerId,
      agent_session: {
        version: 1,
        workspace_id: room.workspaceId,
        session_id: session.sessionId,
        generation: session.generation,
        output_cursor: 0,
        state: 'stopped',
        channel_id: room.id,
      },
    });
    return true;
  }

  reset(): void {
    for (const key of [...this.runs.keys()]) this.stop(key);
    this.sessions.clear();
    this.acceptedAnswers.clear();
    this.settings = { ...DEFAULT_AGENT_SETTINGS };
    this.answersStored = 0;
  }

  private stop(key: string): void {
    const run = this.runs.get(key);
    if (run?.timer) clearTimeout(run.timer);
    this.runs.delete(key);
  }

  private storedAnswer(room: Room, triggerId: string): ChatMessage | undefined {
    for (let i = room.all.length - 1; i >= 0; i -= 1) {
      const message = room.messages.get(room.all[i])!;
      if (message.role === 'assistant' && message.triggeringMessageId === triggerId) return message;
    }
    return undefined;
  }

  private sessionOfStoredAnswer(room: Room, triggerId: string): Session | undefined {
    const session = this.storedAnswer(room, triggerId)?.agentSession;
    if (!session || typeof session.session_id !== 'string' || typeof session.generation !== 'number') return undefined;
    return { sessionId: session.session_id, generation: session.generation, regenerations: session.generation - 1 };
  }

  // A regenerated answer takes the place of the earlier one.
  private storeAnswer(room: Room, trigger: ChatMessage, scope: string, items: AnswerItem[], agentSession: Record<string, unknown>): ChatMessage {
    const content = items.map(({ content: text, ...rest }, i) => ({ type: 'text', text, stream_index: i, ...rest }));
    this.answersStored += 1;
    const earlier = this.storedAnswer(room, trigger.id);
    if (earlier) {
      earlier.content = content;
      earlier.agentSession = agentSession;
      return earlier;
    }
    const message = this.store().addMessage(room, {
      userId: CORVESSA_ID,
      role: 'assistant',
      content,
      at: Date.now(),
      threadRootId: scope,
      triggeringMessageId: trigger.id,
    });
    message.agentSession = agentSession;
    return message;
  }
}
