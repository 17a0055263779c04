// The scripted agent's answers. Each carries a list, a table, a fenced code block and a cited source, so that a
// streamed answer exercises the client's markdown rendering end to end. Citation links carry the citation mark.

const cite = (url: string) => {
  const marked = new URL(url);
  marked.searchParams.set('__qm_citation', '1');
  return marked.toString();
};

export const AGENT_ANSWERS: readonly string[] = [
  [
    "Here's how I'd make the reconnect logic sturdy without making it clever:",
    '',
    '1. **Back off exponentially** from one second, and cap the wait at a minute.',
    '2. **Add jitter** so a hundred clients dropped together do not all come back in the same second.',
    '3. **Reset the back-off** only after a connection has stayed up for a few seconds.',
    '',
    '| Attempt | Base delay | With jitter |',
    '|---|---|---|',
    '| 1 | 1 s | 1 to 2 s |',
    '| 2 | 2 s | 2 to 3 s |',
    '| 3 | 4 s | 4 to 5 s |',
    '| 7 and on | 60 s | 60 to 61 s |',
    '',
    '```ts',
    'export function reconnectDelay(attempt: number, base = 1000, max = 60000): number {',
    '  const jitter = Math.random() * 1000;',
    '  if (attempt <= 0) return jitter;',
    '  return Math.min(base * 2 ** (attempt - 1), max) + jitter;',
    '}',
    '```',
    '',
    `The closing handshake and its codes are described in [RFC 6455](${cite('https://www.rfc-editor.org/rfc/rfc6455#section-7')}), which is worth a skim before you pick your own close codes.`,
  ].join('\n'),
  [
    'A launch-week checklist that fits a small team:',
    '',
    '- **Monday**: freeze the copy and screenshots; send the press kit to the two friendly reviewers.',
    '- **Tuesday**: dry run of the go/no-go with the real dashboard.',
    '- **Wednesday**: publish the changelog draft internally and collect corrections.',
    '- **Thursday**: go/no-go at 14:00, launch at 16:00 if green.',
    '- **Friday**: first-week metrics review and a short retro.',
    '',
    '| Owner | Area | Ready when |',
    '|---|---|---|',
    '| Priya | Design and screenshots | Light and dark exports are in the kit |',
    '| Jonas | Press and pricing page | Legal has signed off the footnote |',
    '| Alex | Product and go/no-go | Error rate under 0.5 % for 48 h |',
    '',
    'For the go/no-go itself, a one-line query keeps the decision honest:',
    '',
    '```sql',
    'SELECT date_trunc(\'hour\', created_at) AS hour,',
    '       avg(CASE WHEN status >= 500 THEN 1 ELSE 0 END) AS error_rate',
    'FROM requests',
    "WHERE created_at > now() - interval '48 hours'",
    'GROUP BY 1 ORDER BY 1;',
    '```',
    '',
    `Keep the announcement short; [plain-language guidance](${cite('https://www.plainlanguage.gov/guidelines/')}) is a good yardstick for the release notes too.`,
  ].join('\n'),
  [
    'Three onboarding numbers tell you most of what you need:',
    '',
    '1. **Time to first message**: how long a new member takes to post anything.',
    '2. **Invite rate**: the share of new workspaces that invite a second person within a day.',
    '3. **Week-one return**: members who come back on at least three days of their first week.',
    '',
    '| Metric | Healthy | Worth a look |',
    '|---|---|---|',
    '| Time to first message | under 2 min | over 5 min |',
    '| Invite rate | above 40 % | below 20 % |',
    '| Week-one return | above 35 % | below 15 % |',
    '',
    'A small helper to compute the first one from your event log:',
    '',
    '```python',
    'def time_to_first_message(events):',
    '    joined = {e["user"]: e["at"] for e in events if e["kind"] == "joined"}',
    '    firsts = {}',
    '    for e in events:',
    '        if e["kind"] == "message" and e["user"] in joined:',
    '            firsts.setdefault(e["user"], e["at"] - joined[e["user"]])',
    '    return sorted(firsts.values())',
    '```',
    '',
    `Funnel steps and their drop-off are explained well in [this overview of activation metrics](${cite('https://en.wikipedia.org/wiki/Conversion_funnel')}); read the median, not the mean, since a few slow starters skew it.`,
  ].join('\n'),
];

/** The answer for a question: the same question gets the same answer, a regeneration the next one. */
export function answerFor(question: string, regeneration: number): string {
  let hash = 0;
  for (const char of question) hash = (hash * 31 + char.codePointAt(0)!) >>> 0;
  return AGENT_ANSWERS[(hash + regeneration) % AGENT_ANSWERS.length];
}

/**
 * The text split into `count` growing prefixes (fewer when the text has fewer characters), each ending after a
 * space where one is near, so chunks break between words.
 */
export function growingPrefixes(text: string, count: number): string[] {
  const chars = Array.from(text);
  const n = Math.max(1, Math.min(count, chars.length));
  const prefixes: string[] = [];
  let previous = 0;
  for (let i = 1; i <= n; i += 1) {
    let end = i === n ? chars.length : Math.round((chars.length * i) / n);
    if (i < n) {
      const limit = Math.min(chars.length - (n - i), end + 8);
      let space = end;
      while (space < limit && chars[space - 1] !== ' ') space += 1;
      if (chars[space - 1] === ' ') end = space;
    }
    end = Math.min(Math.max(end, previous + 1), chars.length - (n - i));
    prefixes.push(chars.slice(0, end).join(''));
    previous = end;
  }
  return prefixes;
}

// A message that asks the agent to ask first gets a question with options before the answer.
const ASK_PROMPT = /\bask me a question\b/i;

export const asksForQuestion = (text: string) => ASK_PROMPT.test(text);

export interface AskedQuestion {
  questionId: string;
  intro: string;
  question: string;
  options: string[];
  thanks(answer: string): string;
}

export const AGENT_QUESTION: Omit<AskedQuestion, 'questionId'> = {
  intro: 'Happy to. One thing first, so the answer fits:',
  question: 'How would you like the answer laid out?',
  options: ['A short checklist', 'A table to compare', 'A step-by-step plan'],
  thanks: (answer) => `Thanks, I'll go with **${answer.replace(/[\\*_`[\]<>]/g, '\\$&')}**.`,
};
