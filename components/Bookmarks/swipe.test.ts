import { scopeAfterSwipe, SWIPE_MIN_PX, swipeDirection, SwipeTracker } from './swipe';

describe('a swipe over the bookmarks', () => {
  it.each([
    ['right to left, far enough', -SWIPE_MIN_PX, 0, 1],
    ['left to right, far enough', SWIPE_MIN_PX + 40, 10, -1],
    ['too short', -(SWIPE_MIN_PX - 1), 0, 0],
    ['more down than sideways (scrolling)', -SWIPE_MIN_PX - 20, 60, 0],
    ['a tap', 0, 0, 0],
  ])('%s', (_, dx, dy, expected) => {
    expect(swipeDirection(dx, dy)).toBe(expected);
  });

  it.each([
    ['all', 1, 'threads'],
    ['threads', 1, 'channels'],
    ['dms', 1, 'dms'],
    ['channels', -1, 'threads'],
    ['all', -1, 'all'],
    ['channels', 0, 'channels'],
  ] as const)('from %s by %d lands on %s', (scope, direction, expected) => {
    expect(scopeAfterSwipe(scope, direction)).toBe(expected);
  });

  it('counts one finger from touch to lift, and neither a second finger nor a cancelled touch', () => {
    const onSwipe = jest.fn();
    const tracker = new SwipeTracker(onSwipe);
    tracker.start({ x: 300, y: 100 });
    tracker.move({ x: 250, y: 104 });
    tracker.move({ x: 180, y: 108 });
    tracker.end();
    expect(onSwipe).toHaveBeenCalledWith(1);

    onSwipe.mockClear();
    tracker.start({ x: 300, y: 100 }, 2);
    tracker.move({ x: 100, y: 100 });
    tracker.end();
    tracker.start({ x: 100, y: 100 });
    tracker.move({ x: 300, y: 100 });
    tracker.cancel();
    tracker.end();
    // A lift without a move after it is a tap, whatever came before.
    tracker.start({ x: 100, y: 100 });
    tracker.end();
    expect(onSwipe).not.toHaveBeenCalled();
  });
});
