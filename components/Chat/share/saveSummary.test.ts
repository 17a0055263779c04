import { summarizeSave, saveToasts, type Translate } from './saveSummary';
import { pickedFromAddress, type PickedPerson } from './types';

// English plurals as the tables give them, so the toasts read as the user sees them.
const tr: Translate = (_key, fallback, options = {}) => {
  const count = options.count as number | undefined;
  let text = fallback;
  if (count === 1) text = text.replace(/members\b/, 'member').replace(/roles\b/, 'role');
  return text.replace(/\{\{(\w+)\}\}/g, (_, name: string) => String(options[name]));
};

const ann = pickedFromAddress('ann@x.io');
const bob = pickedFromAddress('bob@y.io');
const cy: PickedPerson = { key: 'u-cy', userId: 'u-cy', email: 'cy@z.io', name: 'Cy', invite: false };

describe('what a save reports', () => {
  it.each([
    [
      'one colleague added',
      [cy],
      { reply: { results: [{ userId: 'U-CY', success: true }] } },
      [{ type: 'success', title: 'Added 1 member' }],
      [],
    ],
    [
      'some added, some refused: the failures stay pending with their reasons',
      [ann, bob, cy],
      { reply: { results: [{ email: 'ann@x.io', success: true, invited: true }, { email: 'bob@y.io', success: false, error: 'Blocked domain' }, { userId: 'u-cy', success: true }] } },
      [{ type: 'error', title: 'Added 2 members, failed to add 1 member', details: true }],
      [{ key: 'email:bob@y.io', email: 'bob@y.io', error: 'Blocked domain' }],
    ],
    [
      'nothing added: the failure count alone',
      [ann, bob],
      { reply: { results: [{ email: 'ann@x.io', success: false, error: 'Nope' }] } },
      [{ type: 'error', title: 'Failed to add 2 members', details: true }],
      [
        { key: 'email:ann@x.io', email: 'ann@x.io', error: 'Nope' },
        { key: 'email:bob@y.io', email: 'bob@y.io', error: null },
      ],
    ],
    [
      'everyone was already there',
      [ann, cy],
      { reply: { results: [{ email: 'ann@x.io', success: false, code: 'already_member' }, { userId: 'u-cy', success: false, code: 'already_member' }] } },
      [{ type: 'information', title: 'Everyone was already in this channel' }],
      [],
    ],
  ])('%s', (_, additions, batch, toasts, failed) => {
    const summary = summarizeSave(additions, [], batch as never);
    expect(saveToasts(summary, additions.length, tr)).toEqual(toasts);
    expect(summary.failed).toEqual(failed);
    for (const person of additions) expect(summary.settledKeys.has(person.key)).toBe(!failed.some((f) => f.key === person.key));
  });

  it('reports roles on their own, and with a failed batch gives its error and the role results in one toast', () => {
    const roles = [
      { userId: 'a', ok: true },
      { userId: 'b', ok: true },
      { userId: 'c', ok: false },
    ];
    expect(saveToasts(summarizeSave([], roles, null), 0, tr)).toEqual([
      { type: 'success', title: 'Updated 2 roles' },
      { type: 'error', title: 'Failed to update 1 role' },
    ]);
    const failedBatch = summarizeSave([ann, bob], roles, { error: new Error('Service unavailable') });
    expect(saveToasts(failedBatch, 2, tr)).toEqual([{ type: 'error', title: 'Failed to add 2 members', message: 'Service unavailable · Updated 2 roles · Failed to update 1 role' }]);
    expect(failedBatch.settledKeys.size).toBe(0);
  });
});
