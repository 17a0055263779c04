import { DEPARTURE_MARK_CLEAR_MS, isRoomDeparting, markRoomDeparture, withRoomDeparture } from './departures';

describe('room departure mark', () => {
  beforeEach(() => jest.useFakeTimers());
  afterEach(() => jest.useRealTimers());

  test('holds from the start of the request until 5000 ms after it ends', async () => {
    let finish!: () => void;
    const running = withRoomDeparture('r1', () => new Promise<void>((resolve) => (finish = resolve)));
    expect(isRoomDeparting('r1')).toBe(true);
    jest.advanceTimersByTime(60_000);
    expect(isRoomDeparting('r1')).toBe(true);
    finish();
    await running;
    jest.advanceTimersByTime(DEPARTURE_MARK_CLEAR_MS - 1);
    expect(isRoomDeparting('r1')).toBe(true);
    jest.advanceTimersByTime(1);
    expect(isRoomDeparting('r1')).toBe(false);
  });

  test('a failed request clears the mark too, and other rooms are never marked', async () => {
    await expect(withRoomDeparture('r2', () => Promise.reject(new Error('no')))).rejects.toThrow('no');
    expect(isRoomDeparting('r2')).toBe(true);
    expect(isRoomDeparting('other')).toBe(false);
    jest.advanceTimersByTime(DEPARTURE_MARK_CLEAR_MS);
    expect(isRoomDeparting('r2')).toBe(false);
  });

  test('overlapping departures of one room keep it marked until the later one clears', () => {
    const endFirst = markRoomDeparture('r3');
    const endSecond = markRoomDeparture('r3');
    endFirst();
    endFirst();
    jest.advanceTimersByTime(DEPARTURE_MARK_CLEAR_MS);
    expect(isRoomDeparting('r3')).toBe(true);
    endSecond();
    jest.advanceTimersByTime(DEPARTURE_MARK_CLEAR_MS);
    expect(isRoomDeparting('r3')).toBe(false);
  });
});
