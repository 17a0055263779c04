import { acceptNewestMessage } from './realtime';

describe('newest message per room', () => {
  test.each([
    // previous record, incoming id and revision, accepted
    [undefined, 'm2', 0, true],
    [{ messageId: 'm2', previewRevision: 0 }, 'm3', 0, true],
    [{ messageId: 'm2', previewRevision: 0 }, 'm1', 5, false],
    [{ messageId: 'm2', previewRevision: 1 }, 'm2', 2, true],
    [{ messageId: 'm2', previewRevision: 2 }, 'm2', 2, false],
    [{ messageId: 'm2', previewRevision: 3 }, 'm2', 2, false],
  ])('after %p, %s revision %d is accepted: %p', (previous, messageId, revision, accepted) => {
    const record = new Map();
    if (previous) record.set('r', previous);
    expect(acceptNewestMessage(record, 'r', messageId, revision)).toBe(accepted);
    expect(record.get('r')).toEqual(accepted ? { messageId, previewRevision: revision } : previous);
  });
});
