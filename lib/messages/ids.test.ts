import { compareMessageIds, getUUIDv7Timestamp, isCorvessaUser, isReplyRoot, isTimeOrderedMessageId, readPositionAdvances, triggeringIdOfResponseSlot, responseSlotId } from './ids';

// 0x0190b7e21c3a ms = 2024-07-01T...; ids below differ in their time part only.
const EARLY = '0190b7e2-1c3a-7abc-8def-0123456789ab';
const LATE = '0190b7e2-1c3b-7abc-8def-0123456789ab';

describe('time-ordered ids', () => {
  it('reads the time of a version-7 id and nothing of another', () => {
    expect(getUUIDv7Timestamp('00000000-0001-7000-8000-000000000000')).toBe('1970-01-01T00:00:00.001Z');
    expect(getUUIDv7Timestamp(EARLY.toUpperCase())).toBe(getUUIDv7Timestamp(EARLY));
    expect(getUUIDv7Timestamp('0190b7e2-1c3a-4abc-8def-0123456789ab')).toBeUndefined();
    expect(getUUIDv7Timestamp('0190b7e2-1c3a-7abc-cdef-0123456789ab')).toBeUndefined();
    expect(isTimeOrderedMessageId('1')).toBe(false);
  });

  it('compares in lower case, so a mixed-case id still sorts by time', () => {
    const upperLate = LATE.toUpperCase().replace('B-7', 'b-7');
    expect(compareMessageIds(EARLY, upperLate)).toBeLessThan(0);
    // Plain text order would put the upper-case id first.
    expect('0190B7E2' < '0190b7e2').toBe(true);
    expect(compareMessageIds('0190B7E2-1C3B-7ABC-8DEF-0123456789AB', EARLY)).toBeGreaterThan(0);
  });

  it.each([
    ['no current position', LATE, undefined, true],
    ['forward', LATE, EARLY, true],
    ['backward', EARLY, LATE, false],
    ['the same', EARLY, EARLY, false],
    ['upper-case forward', LATE.toUpperCase(), EARLY, true],
    ['upper-case backward', EARLY.toUpperCase(), LATE, false],
    ['a non-v7 next id', 'local-1', LATE, true],
    ['a non-v7 current id', EARLY, 'local-1', true],
  ])('a read position moves: %s', (_name, next, current, expected) => {
    expect(readPositionAdvances(next, current)).toBe(expected);
  });

  it('knows the agent, response slots and thread roots', () => {
    expect(isCorvessaUser('00000000-0000-0000-0000-000000000001')).toBe(true);
    expect(isCorvessaUser('CA3B0C39-DF09-5DE3-929F-AC9B5B34D2A2')).toBe(true);
    expect(isCorvessaUser(EARLY)).toBe(false);
    expect(triggeringIdOfResponseSlot(responseSlotId(EARLY))).toBe(EARLY);
    expect(isReplyRoot({ id: EARLY, threadRootId: EARLY })).toBe(true);
    expect(isReplyRoot({ id: LATE, threadRootId: EARLY })).toBe(false);
  });
});
