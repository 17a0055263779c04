// Benchmark: a 400-chunk streamed answer, 10 ms apart, shown through the chat controller in a page of headless
// Chromium (the chat room test page). Per run: how often the response slot rendered streamed content, against
// the 400 chunks and the bound of one update per 50 ms; the longest main-thread task while it streamed (Long
// Tasks API, checked first with a task of known length); and the time from the page receiving `ai_complete` to
// the stored answer replacing the slot.
import { mentionAgent, newRoom, openChatRoom, postJson, storedMessages, storedText } from '../../e2e/browser/chat-room-page';
import { launchChromium } from '../../e2e/browser/chromium';
import { waitFor } from '../../e2e/browser/realtime-page';
import { startLocalService } from '../../local-service/src/server';
import { CALIBRATION_SCRIPT, CALIBRATION_TASK_MS, LONG_TASKS_SCRIPT } from '../longTasks';

const CHUNKS = Number(process.env.CHUNKS ?? 400);
const INTERVAL_MS = 10;
const RUNS = Number(process.env.RUNS ?? 3);
const LONG_TASK_LIMIT_MS = 50;
// One update per 50 ms of streaming, the first at once and one for the end; the stream's own timers run a little
// late, so the bound is taken over the span in which the page received the chunks.
const FLUSH_MS = 50;
const boundOf = (spanMs: number) => Math.ceil(spanMs / FLUSH_MS) + 2;
const SLOT_SUFFIX = '_response_slot';

interface Run {
  updates: number;
  chunks: number;
  spanMs: number;
  longTasks: number;
  longestTaskMs: number;
  completeToStoredMs: number;
  streamMs: number;
}

const f = (n: number, digits = 1) => n.toFixed(digits);

async function main(): Promise<void> {
  const service = await startLocalService({ port: 0, quiet: true });
  const browser = await launchChromium();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.addInitScript(LONG_TASKS_SCRIPT);
    const roomId = await newRoom(service.url, 'chat-stream-bench');
    const { page } = await openChatRoom(context, service.url, 'alex@northwind.studio', roomId);
    const calibration = (await page.evaluate(CALIBRATION_SCRIPT)) as number;
    const longTasksWork = calibration >= LONG_TASK_LIMIT_MS;
    if (!(await postJson(service.url, '/__local/chat/agent', { chunks: CHUNKS, interval_ms: INTERVAL_MS })).ok) throw new Error('the agent refused its pace');

    const runs: Run[] = [];
    for (let i = 0; i < RUNS; i += 1) {
      const text = mentionAgent(`Benchmark question ${i + 1}`);
      await page.evaluate(() => {
        window.__longTasks!.count = 0;
        window.__longTasks!.longest = 0;
      });
      const started = Date.now();
      await page.evaluate((t) => window.__chatRoom.send(t), text);
      const stored = await waitFor(
        () => storedMessages(service.url, roomId),
        (all) => {
          const question = all.find((m) => storedText(m) === text);
          return !!question && all.some((m) => m.role === 'assistant' && m.triggering_message_id === question.id);
        },
        CHUNKS * INTERVAL_MS * 4 + 10000,
        'the stored answer',
      );
      const trigger = stored.find((m) => storedText(m) === text)!.id;
      await page.waitForFunction((id) => window.__chatRoom.replacedAt[id] !== undefined, trigger, { timeout: 10000 });
      const streamMs = Date.now() - started;
      runs.push(
        await page.evaluate(
          ({ id, suffix, ms }) => ({
            updates: window.__chatRoom.slotUpdates[id + suffix] ?? 0,
            chunks: window.__chatRoom.chunks[id]?.count ?? 0,
            spanMs: (window.__chatRoom.chunks[id]?.last ?? 0) - (window.__chatRoom.chunks[id]?.first ?? 0),
            longTasks: window.__longTasks!.count,
            longestTaskMs: window.__longTasks!.longest,
            completeToStoredMs: window.__chatRoom.replacedAt[id] - (window.__chatRoom.completeAt[id] ?? NaN),
            streamMs: ms,
          }),
          { id: trigger, suffix: SLOT_SUFFIX, ms: streamMs },
        ),
      );
    }

    console.log(`chat-stream: ${CHUNKS} chunks ${INTERVAL_MS} ms apart, ${RUNS} runs`);
    console.log(
      `chat-stream: Long Tasks API ${longTasksWork ? `reports a ${CALIBRATION_TASK_MS} ms test task as ${f(calibration)} ms` : 'did NOT report a test task: its counts below mean nothing'}`,
    );
    for (const [i, run] of runs.entries()) {
      console.log(
        `chat-stream: run ${i + 1}: ${run.updates} slot updates for ${run.chunks} chunks over ${f(run.spanMs, 0)} ms ` +
          `(bound ${boundOf(run.spanMs)}; ${f(run.updates / Math.max(run.chunks, 1), 3)} of the chunks), ` +
          `${run.longTasks ? `${run.longTasks} tasks over ${LONG_TASK_LIMIT_MS} ms (longest ${f(run.longestTaskMs)} ms)` : `longest task under ${LONG_TASK_LIMIT_MS} ms`}, ` +
          `ai_complete to stored answer ${f(run.completeToStoredMs)} ms, ask to stored answer shown ${run.streamMs} ms`,
      );
    }
    const worstUpdates = Math.max(...runs.map((r) => r.updates));
    const nominal = boundOf(CHUNKS * INTERVAL_MS);
    const updatesMet = runs.every((r) => r.chunks === CHUNKS && r.updates > 0 && r.updates <= boundOf(r.spanMs));
    const overLimit = runs.reduce((n, r) => n + r.longTasks, 0);
    const completes = runs.map((r) => r.completeToStoredMs);
    const tasksMet = longTasksWork && overLimit === 0;
    console.log(
      `chat-stream: slot updates at most ${worstUpdates} against ${CHUNKS} chunks (ratio ${f(worstUpdates / CHUNKS, 3)}), ` +
        `bound per run ${nominal} for a stream on time (each run against its own span): ${updatesMet ? 'met' : 'NOT met'}; no main-thread task over ${LONG_TASK_LIMIT_MS} ms: ${tasksMet ? 'met' : 'NOT met'}; ` +
        `ai_complete to stored answer ${f(Math.min(...completes))}-${f(Math.max(...completes))} ms`,
    );
    if (!updatesMet || !tasksMet || completes.some((ms) => !Number.isFinite(ms))) process.exitCode = 1;
  } finally {
    await browser.close();
    await service.close();
  }
}

main().catch((error) => {
  console.log(error instanceof Error ? error.stack : String(error));
  process.exit(1);
});
