import { addressStep, addressVerdict, needsMessagingCheck, personVerdict, type SearchState } from './recipientRules';
import { pendingRecipient } from './recipients';

const BEA = { userId: 'u-bea', name: 'Bea Lund', email: 'bea@x.io' };
const ME = { id: 'u-me', email: 'me@x.io' };
const answered = (text: string, data = [BEA]): SearchState => ({ answeredFor: text, isError: false, data });

describe('adding a typed address', () => {
  it.each([
    ['text that is no address', 'bea lund', [], answered('bea lund'), { kind: 'not-an-address' }],
    ['an address without a dot after the @', 'bea@x', [], answered('bea@x'), { kind: 'not-an-address' }],
    ['the address of someone already chosen', 'BEA@x.io', [{ id: 'u-bea', name: 'Bea', email: 'bea@x.io' }], answered('bea@x.io'), { kind: 'already-chosen' }],
    ['an invitee already chosen', 'new@x.io', [pendingRecipient('new@x.io')], answered('new@x.io', []), { kind: 'already-chosen' }],
    ['before the search has answered', 'new@x.io', [], { isError: false }, { kind: 'wait' }],
    ['while the answer is for older text', 'new@x.io', [], answered('new@x'), { kind: 'wait' }],
    ['after the search failed', 'new@x.io', [], { isError: true }, { kind: 'search-failed' }],
    ['the address of a suggested person', ' Bea@X.io ', [], answered('Bea@X.io'), { kind: 'suggested', person: BEA }],
    ['the user’s own address', 'me@x.io', [], answered('me@x.io', []), { kind: 'refused' }],
    ['the user found by the search', 'me@x.io', [], answered('me@x.io', [{ userId: 'u-me', name: 'Me', email: 'me@x.io' }]), { kind: 'refused' }],
    ['an address nobody matches', 'New@X.io', [], answered('New@X.io', []), { kind: 'ask-service', email: 'new@x.io' }],
  ])('%s', (_, text, chosen, search, expected) => {
    expect(addressStep(text, chosen, search, ME)).toEqual(expected);
  });
});

describe('what the service says', () => {
  it.each([
    ['would add a known member', 'will_add', 'allowed', 'refused'],
    ['would invite', 'will_invite', 'allowed', 'pending'],
    ['already in the conversation', 'already_member', 'refused', 'refused'],
    ['already invited', 'already_invited', 'refused', 'refused'],
    ['not a valid address', 'invalid', 'refused', 'refused'],
    ['says nothing of them', undefined, 'refused', 'refused'],
  ])('%s', (_, status, person, address) => {
    const entry = status === undefined ? undefined : { email: 'a@b.io', status };
    expect(personVerdict(entry)).toBe(person);
    expect(addressVerdict(entry)).toBe(address);
  });
});

describe('who is asked about before being chosen', () => {
  it.each([
    ['a known member', { 'u-bea': { isMember: true } }, false],
    ['someone the check says is outside', { 'u-bea': { isMember: false } }, true],
    ['someone the check left out', {}, true],
    ['anyone while the check has not answered', undefined, true],
  ])('%s', (_, membership, expected) => {
    expect(needsMessagingCheck('u-bea', membership)).toBe(expected);
  });
});
