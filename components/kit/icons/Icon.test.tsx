import React from 'react';
import { render } from '@testing-library/react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { darkTheme, lightTheme, type Theme } from '@/lib/theme';
import KitIcon from './Icon';
import { CorvessaIcon } from './CorvessaIcon';
import { IconContent } from './IconContent';

function renderIcon(node: React.ReactElement, theme: Theme = lightTheme) {
  return render(
    <ThemeProvider theme={theme}>
      <NativeThemeProvider theme={theme}>{node}</NativeThemeProvider>
    </ThemeProvider>,
  );
}

const svgOf = (container: HTMLElement) => container.querySelector('svg');

describe('Icon', () => {
  it('renders nothing for an unknown name', () => {
    const { container } = renderIcon(<KitIcon name="no-such-icon" />);
    expect(svgOf(container)).toBeNull();
    expect(container.innerHTML).toBe('');
  });

  it.each([
    [{ size: 'xxlarge' }, '32'],
    [{ size: 'xxlarge', pixelSize: 18 }, '18'],
    [{ pixelSize: 18 }, '18'],
    [{}, '20'],
    [{ size: 'huge' }, '20'],
    [{ size: 'xxsmall' }, '8'],
  ])('size %j gives %s px square', (props, expected) => {
    const { container } = renderIcon(<KitIcon name="check" {...(props as object)} />);
    const svg = svgOf(container)!;
    expect(svg.getAttribute('width')).toBe(expected);
    expect(svg.getAttribute('height')).toBe(expected);
  });

  it.each([
    ['light', lightTheme, '#EF2F4F'],
    ['dark', darkTheme, '#FF8080'],
  ])('intent error draws in red 60 of the %s theme', (_n, theme, expected) => {
    const { container } = renderIcon(<KitIcon name="warning" intent="error" />, theme);
    expect(svgOf(container)!.getAttribute('color')).toBe(expected);
    expect(theme.color.red[60]).toBe(expected);
  });

  it('an explicit colour wins over the intent', () => {
    const { container } = renderIcon(<KitIcon name="warning" intent="error" color="#123456" />);
    expect(svgOf(container)!.getAttribute('color')).toBe('#123456');
  });

  it('draws on the 24-unit grid with round 2-unit strokes in the current colour', () => {
    const { container } = render(<CorvessaIcon name="activity" size={24} color="#000" />);
    const svg = svgOf(container)!;
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('fill')).toBe('none');
    expect(svg.getAttribute('stroke')).toBe('none');
    expect(svg.getAttribute('stroke-width')).toBe('2');
    expect(svg.getAttribute('stroke-linecap')).toBe('round');
    expect(svg.getAttribute('stroke-linejoin')).toBe('round');
    const path = svg.querySelector('path')!;
    expect(path.getAttribute('d')).toBe('M22 12h-4l-3 9L9 3l-3 9H2');
    expect(path.getAttribute('stroke')).toBe('currentColor');
  });
});

describe('IconContent', () => {
  it('holds exactly the 393 names, "activity" first and "zoom-out-filled" last', () => {
    const names = Object.keys(IconContent);
    expect(names).toHaveLength(393);
    expect(new Set(names).size).toBe(393);
    expect(names[0]).toBe('activity');
    expect(names[392]).toBe('zoom-out-filled');
  });

  it('every icon but "blank" draws something, and every path is well formed', () => {
    for (const [name, fragment] of Object.entries(IconContent)) {
      if (name === 'blank') {
        expect(fragment).toHaveLength(0);
        continue;
      }
      expect(fragment.length).toBeGreaterThan(0);
      for (const el of fragment) {
        const paths = el[0] === 'm' ? [el[1], el[2]] : [el[1]];
        for (const d of paths) expect(d).toMatch(/^M[-\d.]/);
        for (const d of paths) expect(d).not.toMatch(/NaN|undefined/);
      }
    }
  });

  it('only "google" uses fixed colours', () => {
    const fixed = Object.entries(IconContent)
      .filter(([, fragment]) => fragment.some((el) => el[0] === 'c'))
      .map(([name]) => name);
    expect(fixed).toEqual(['google']);
  });
});
