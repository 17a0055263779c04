import { mergeSubmissions } from './composer';
import type { SessionSubmission } from './composerStore';
import type { SessionMessage } from './types';

const row = (id: string, over: Partial<SessionMessage> = {}): SessionMessage => ({
  id,
  revision: 1,
  createdAt: '2026-01-01T00:00:00Z',
  receivedAt: '2026-01-01T00:00:00Z',
  role: 'assistant',
  content: [],
  ...over,
});
const submission = (requestId: string, afterId: string | null | undefined): SessionSubmission => ({
  requestId,
  text: requestId,
  attachments: [],
  createdAt: '2026-01-01T00:00:01Z',
  status: 'pending',
  selection: null,
  selectionVersion: 0,
  afterId,
});

describe('mergeSubmissions', () => {
  const messages = [row('a'), row('u', { role: 'user', clientSubmissionId: 'req-u' }), row('s', { streamId: 'stream-1', isStreaming: true })];
  it.each([
    ['after the row it was sent after', 'a', ['a', 'submission:x', 'u', 's']],
    ['after a user row named by its submission id', 'req-u', ['a', 'u', 'submission:x', 's']],
    ['after a streamed row named by its stream', 'stream-1', ['a', 'u', 's', 'submission:x']],
    ['at the top for null', null, ['submission:x', 'a', 'u', 's']],
    ['before the first streaming row when unknown', undefined, ['a', 'u', 'submission:x', 's']],
    ['before the first streaming row when the named row is gone', 'gone', ['a', 'u', 'submission:x', 's']],
  ])('places a submission %s', (_name, afterId, ids) => {
    expect(mergeSubmissions(messages, [submission('x', afterId)], 'me').map((m) => m.id)).toEqual(ids);
  });

  it('keeps two submissions after the same row in the order they were sent', () => {
    expect(mergeSubmissions(messages, [submission('x', 'a'), submission('y', 'a')], 'me').map((m) => m.id)).toEqual(['a', 'submission:x', 'submission:y', 'u', 's']);
  });
});
