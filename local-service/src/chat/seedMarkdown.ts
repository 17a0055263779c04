// Message texts of mixed markdown for seeded rooms: paragraphs, lists, code, tables, quotes and links in turn, each
// opened by its number so that tests can find it.

const BODIES: readonly string[] = [
  'Quick update: the **build** is green again after the cache fix.',
  'Notes from the review:\n\n- the header spacing is off by 4 px\n- *empty states* need copy\n- the invite step can be skipped',
  'Here is the query we used:\n\n```sql\nSELECT room_id, count(*) AS messages\nFROM messages\nGROUP BY room_id\nORDER BY messages DESC\nLIMIT 10;\n```',
  '| Metric | Before | After |\n|---|---|---|\n| Time to first message | 4m 10s | 1m 40s |\n| Invites sent | 61% | 78% |',
  '> The best interface is the one you do not notice.\n\nAgreed, and that is what the new flow aims for.',
  'The brief is on [the board](https://example.com/board) and the prototype in the shared folder.',
  '1. Draft the copy\n2. Review with design\n3. Ship behind the flag\n\nI will take step 1 today.',
  'A longer thought: onboarding is where most people decide whether a tool is for them. Every extra screen is a chance to leave, and every unclear label is a reason to doubt. We removed three screens and rewrote the rest in plain language; the early numbers say it worked, but the real test is the second week.',
  'Inline `code`, ~~old plan~~ and a new plan: ship on **Thursday**.',
  '```ts\nexport function greet(name: string): string {\n  return `Hello, ${name}!`;\n}\n```',
];

export function seededMarkdownText(index: number): string {
  return `Message ${index + 1}\n\n${BODIES[index % BODIES.length]}`;
}
