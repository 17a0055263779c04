import { render, screen } from '@testing-library/react';
import React from 'react';

import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';

import { formatBadgeCount, getColorFromName, getInitials, AVATAR_COLORS } from './avatarUtils';
import { CountBadge } from './CountBadge';

const wrap = (node: React.ReactNode) => (
  <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
  </ThemeProvider>
);

describe('avatars and badges', () => {
  it.each([
    [0, null],
    [1, '1'],
    [99, '99'],
    [100, '99+'],
    [2500, '99+'],
  ])('a count of %d shows %j', (count, text) => {
    const { container } = render(wrap(<CountBadge count={count} />));
    expect(container.textContent || null).toBe(text);
  });

  it.each([
    ['Ada Lovelace', 'AL'],
    ['ada lovelace byron', 'AL'],
    ['  cher  ', 'C'],
    ['', '?'],
    [null, '?'],
    ['émile zola', 'ÉZ'],
  ])('initials of %j are %s', (name, initials) => {
    expect(getInitials(name)).toBe(initials);
  });

  it('picks the colour pair by a wrapping 31-hash of the name', () => {
    // "a" hashes to 97 → pair 7; "Ada Lovelace" is long enough to wrap past 32 bits.
    expect(getColorFromName('a', 'light')).toBe(AVATAR_COLORS[7][0]);
    expect(getColorFromName('a', 'dark')).toBe(AVATAR_COLORS[7][1]);
    let h = 0;
    for (const c of 'Ada Lovelace') h = (Math.imul(h, 31) + c.charCodeAt(0)) | 0;
    expect(getColorFromName('Ada Lovelace')).toBe(AVATAR_COLORS[Math.abs(h) % 10][0]);
    expect(getColorFromName('', 'dark')).toBe('#2E66C1');
    expect(getColorFromName('Zoë Quinn Rutherford-Smith')).toBe(getColorFromName('Zoë Quinn Rutherford-Smith'));
  });

  it('formats "99+" above 99', () => {
    expect([99, 100].map(formatBadgeCount)).toEqual(['99', '99+']);
    render(wrap(<CountBadge count={150} compact />));
    expect(screen.getByText('99+')).toBeTruthy();
  });
});
