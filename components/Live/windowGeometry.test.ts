import { clampRect, fillsScreen, initialRect, minimisedRect, moveRect, resizeRect } from './windowGeometry';

const DESKTOP = { width: 1600, height: 1000 };

describe('call window geometry', () => {
  test.each([
    [DESKTOP, { x: 400, y: 250, width: 800, height: 500 }],
    [{ width: 700, height: 420 }, { x: 16, y: 16, width: 668, height: 388 }],
  ])('opens centred in %j', (viewport, rect) => {
    expect(initialRect(viewport)).toEqual(rect);
  });

  test.each([
    ['past the right and bottom', 2000, 2000, { x: 784, y: 484 }],
    ['past the left and top', -2000, -2000, { x: 16, y: 16 }],
  ])('moving %s stops 16 px from the edge', (_name, dx, dy, at) => {
    expect(moveRect(initialRect(DESKTOP), dx, dy, DESKTOP)).toMatchObject(at);
  });

  test.each([
    ['se', -1000, -1000, { x: 400, y: 250, width: 400, height: 300 }],
    ['nw', 1000, 1000, { x: 800, y: 450, width: 400, height: 300 }],
    ['e', 5000, 0, { x: 400, width: 1184 }],
    ['n', 0, -5000, { y: 16, height: 734 }],
    ['w', -100, 0, { x: 300, width: 900 }],
  ] as const)('resizing from %s', (edge, dx, dy, expected) => {
    expect(resizeRect(initialRect(DESKTOP), edge, dx, dy, DESKTOP)).toMatchObject(expected);
  });

  test('a window larger than a shrunken page is brought back inside', () => {
    expect(clampRect({ x: 900, y: 600, width: 800, height: 500 }, { width: 1000, height: 700 })).toEqual({ x: 184, y: 184, width: 800, height: 500 });
  });

  test('minimised sits 320 x 240 in the bottom right corner; phones up to 600 wide are filled', () => {
    expect(minimisedRect(DESKTOP)).toEqual({ x: 1264, y: 744, width: 320, height: 240 });
    expect([fillsScreen({ width: 600, height: 900 }), fillsScreen({ width: 601, height: 900 })]).toEqual([true, false]);
  });
});
