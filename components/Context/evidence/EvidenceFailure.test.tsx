import { CONNECTIVITY_REFUSED, FetchError } from '@/lib/api';

import { evidenceFailureKind } from './EvidenceFailure';

// What the screen says when the evidence cannot be shown: the service's refusals read as no access, a cited part
// that is gone as such, and everything else as a failed read the user can retry.
test.each([
  ['not a member of the destination', new FetchError('Join this channel to read and write in it.', { statusCode: 403, code: 'not_a_member' }), 'refused'],
  ['an inactive link', new FetchError('x', { statusCode: 403, code: 'link_inactive' }), 'refused'],
  ['a source not linked', new FetchError('x', { statusCode: 404, code: 'source_not_linked' }), 'refused'],
  ['a destination that does not exist', new FetchError('x', { statusCode: 404, code: 'channel_not_found' }), 'refused'],
  ['a cited part the source no longer holds', new FetchError('x', { statusCode: 404, code: 'evidence_ref_not_found' }), 'missingRef'],
  ['a server failure', new FetchError('x', { statusCode: 500 }), 'failed'],
  ['a network failure', new FetchError('x', { isNetworkError: true }), 'failed'],
  ['a refusal while offline', new FetchError('x', { isNetworkError: true, code: CONNECTIVITY_REFUSED }), 'failed'],
  ['something that is no request error', new Error('x'), 'failed'],
])('%s', (_name, error, kind) => {
  expect(evidenceFailureKind(error)).toBe(kind);
});
