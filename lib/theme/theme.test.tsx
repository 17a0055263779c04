import React from 'react';
import { act, render, screen } from '@testing-library/react';
import { Text } from 'react-native';
import { isScreenSm, useScreenSm, useScreenWiderThan } from './breakpoints';
import { lineHeightPx, spacingCss, textCss, getHoverActiveCss, getPressableStyle, sizeCss, resolveColor } from './css';
import { getIntentColor, INTENT_COLORS } from './intents';
import { darkTheme, getTheme, lightTheme, PALETTE_STEPS } from './tokens';
import { resolveColorScheme } from './colorMode';
import { installMatchMedia, setMedia } from './testing/media';

beforeAll(installMatchMedia);

describe('tokens', () => {
  it.each([
    ['light', lightTheme, '#5A52FA'],
    ['dark', darkTheme, '#8680FF'],
  ])('%s primary is its blue step 60', (_n, theme, hex) => {
    expect(theme.primary).toBe(hex);
    expect(theme.color.blue[60]).toBe(hex);
    expect(getIntentColor(theme, 'primary')).toBe(hex);
  });

  it('both sets have the same shape', () => {
    const shape = (o: object): unknown =>
      Object.fromEntries(Object.entries(o).map(([k, v]) => [k, v && typeof v === 'object' ? shape(v) : typeof v]));
    expect(shape(darkTheme)).toEqual(shape(lightTheme));
    for (const hue of Object.keys(lightTheme.color) as (keyof typeof lightTheme.color)[]) {
      expect(Object.keys(darkTheme.color[hue]).map(Number).sort((a, b) => a - b)).toEqual([...PALETTE_STEPS]);
    }
  });

  it('getTheme picks dark only for "dark"', () => {
    expect(getTheme('dark')).toBe(darkTheme);
    expect(getTheme('light')).toBe(lightTheme);
    expect(getTheme(undefined)).toBe(lightTheme);
  });

  it('spacing and sizing keys follow their rules', () => {
    expect(lightTheme.spacing[10]).toBe('40px');
    expect(lightTheme.sizing[1]).toBe('48px');
    expect(lightTheme.sizing[9]).toBe('144px');
  });

  it('neutral status colour depends on the scheme', () => {
    expect(INTENT_COLORS(lightTheme).neutral).toEqual({ color: lightTheme.color.gray[80], background: '#85889333' });
    expect(INTENT_COLORS(darkTheme).neutral.color).toBe(darkTheme.color.gray[60]);
  });
});

describe('style helpers', () => {
  it.each([
    ['small', 'small', '18px'],
    ['small', 'medium', '17.5px'],
    ['xsmall', 'xsmall', '16px'],
    ['medium', 'xlarge', '21.333px'],
  ] as const)('line height of size %s and lineHeight %s is %s', (size, lh, expected) => {
    expect(lineHeightPx(lightTheme, size, lh)).toBe(expected);
  });

  it('textCss small/small sets an 18px line height', () => {
    const css = textCss({ theme: lightTheme, size: 'small', lineHeight: 'small' });
    expect(css).toContain('line-height: 18px;');
    expect(css).toContain('font-size: 14px;');
  });

  it('spacing takes the most specific value: side, then axis, then all', () => {
    const css = spacingCss({ theme: lightTheme, p: 1, px: 3, pl: '7%' });
    expect(css).toContain('padding-top: 4px;');
    expect(css).toContain('padding-bottom: 4px;');
    expect(css).toContain('padding-left: 7%;');
    expect(css).toContain('padding-right: 12px;');
    expect(spacingCss({ theme: lightTheme, mt: 2 })).toContain('margin-left: 0px;');
    expect(spacingCss({ theme: lightTheme })).toBe('');
  });

  it('size props map sizing keys and pass other values through', () => {
    expect(sizeCss({ theme: lightTheme, height: 2, maxWidth: '50%' })).toBe('height: 60px;\nmax-width: 50%;');
  });

  it('pressable and hover/active colours', () => {
    expect(getPressableStyle(lightTheme, { pressed: true, hovered: true })).toEqual({ backgroundColor: lightTheme.color.gray[10] });
    expect(getPressableStyle(lightTheme, { hovered: true }, { hoverColor: '#123' })).toEqual({ backgroundColor: '#123' });
    expect(getHoverActiveCss(lightTheme, { disabled: true, active: true })).toEqual({ opacity: 0.5, cursor: 'not-allowed' });
    expect(getHoverActiveCss(lightTheme, { active: true, hovered: true }).backgroundColor).toBe(lightTheme.activeHover);
    expect(getHoverActiveCss(lightTheme, { active: true }).backgroundColor).toBe(lightTheme.color.gray[5]);
    expect(getHoverActiveCss(lightTheme, {}).backgroundColor).toBe('transparent');
  });

  it('colours resolve by theme path or pass through', () => {
    expect(resolveColor(darkTheme, 'panel.main')).toBe('#191919');
    expect(resolveColor(lightTheme, '#ABCDEF')).toBe('#ABCDEF');
  });
});

describe('colour mode', () => {
  it.each([
    ['system', 'dark', 'dark'],
    ['system', null, 'light'],
    ['light', 'dark', 'light'],
    ['dark', 'light', 'dark'],
  ] as const)('mode %s with system %s resolves %s', (mode, system, expected) => {
    expect(resolveColorScheme(mode, system)).toBe(expected);
  });
});

describe('breakpoints', () => {
  it.each([
    [639, true],
    [640, true],
    [641, false],
  ])('a %i px viewport small: %s', (width, expected) => {
    expect(isScreenSm(width)).toBe(expected);
    setMedia({ width });
    expect(isScreenSm()).toBe(expected);
  });

  function Probe() {
    const sm = useScreenSm();
    const wide = useScreenWiderThan(1000);
    return <Text>{`${sm ? 'sm' : 'lg'} ${wide ? 'wide' : 'narrow'}`}</Text>;
  }

  it('hooks follow media changes but hold their value while full-screen', () => {
    setMedia({ width: 640 });
    render(<Probe />);
    expect(screen.getByText('sm narrow')).toBeTruthy();
    act(() => setMedia({ width: 1200 }));
    expect(screen.getByText('lg wide')).toBeTruthy();

    Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: () => document.body });
    act(() => setMedia({ width: 500 }));
    expect(screen.getByText('lg wide')).toBeTruthy();
    Object.defineProperty(document, 'fullscreenElement', { configurable: true, get: () => null });
    act(() => {
      document.dispatchEvent(new Event('fullscreenchange'));
    });
    expect(screen.getByText('sm narrow')).toBeTruthy();
  });
});
