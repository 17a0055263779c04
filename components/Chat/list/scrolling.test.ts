import { forgetFetchedTargets, isAtEnd, isScrollKey, rememberFetchedAround, showsScrollToBottom, wasFetchedAround } from './scrolling';

describe('scroll rules', () => {
  it.each([
    [{ offset: 992, viewportHeight: 800, contentHeight: 1800 }, true],
    [{ offset: 991, viewportHeight: 800, contentHeight: 1800 }, false],
    [{ offset: 0, viewportHeight: 800, contentHeight: 300 }, true],
  ])('at end within 8 px: %o', (metrics, expected) => {
    expect(isAtEnd(metrics)).toBe(expected);
  });

  it.each([
    [500, 1000, false],
    [501, 1000, true],
  ])('the scroll-to-bottom control at %i px from the end of a %i px window: %s', (distance, windowHeight, expected) => {
    expect(showsScrollToBottom({ offset: 5000 - 800 - distance, viewportHeight: 800, contentHeight: 5000 }, windowHeight)).toBe(expected);
  });

  it.each([
    ['PageUp', 'div', true],
    [' ', 'div', true],
    ['End', 'div', true],
    ['ArrowUp', 'textarea', false],
    ['ArrowDown', 'input', false],
    ['a', 'div', false],
  ])('key %j on a %s is scroll input: %s', (key, tag, expected) => {
    expect(isScrollKey(key, { tagName: tag } as unknown as EventTarget)).toBe(expected);
  });

  it('does not count typing in an editor as scroll input', () => {
    expect(isScrollKey('ArrowUp', { tagName: 'DIV', isContentEditable: true } as unknown as EventTarget)).toBe(false);
  });

  it('remembers the last target fetched around per room and thread', () => {
    forgetFetchedTargets();
    rememberFetchedAround('r1', null, 'm1');
    rememberFetchedAround('r1', 'root', 'm9');
    expect(wasFetchedAround('r1', null, 'm1')).toBe(true);
    expect(wasFetchedAround('r1', 'root', 'm1')).toBe(false);
    rememberFetchedAround('r1', null, 'm2');
    expect(wasFetchedAround('r1', null, 'm1')).toBe(false);
    expect(wasFetchedAround('r2', null, 'm2')).toBe(false);
  });
});
