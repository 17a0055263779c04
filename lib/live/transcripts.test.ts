import { createFirstTranscriptGate } from './transcripts';

test('the first non-blank transcript of each room goes on once, trimmed', () => {
  const seen: [string | null, string][] = [];
  const gate = createFirstTranscriptGate();
  const heard: [string | null, string][] = [
    ['a', '   '],
    [null, 'no room'],
    ['a', '  Plan the launch  '],
    ['a', 'and the press day'],
    ['b', 'Hello'],
    ['b', 'Hello again'],
  ];
  for (const [room, text] of heard) {
    const first = gate(room, text);
    if (first !== null) seen.push([room, first]);
  }
  expect(seen).toEqual([
    ['a', 'Plan the launch'],
    ['b', 'Hello'],
  ]);
});
