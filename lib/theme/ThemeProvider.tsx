import React, { type ReactNode } from 'react';
import { Platform } from 'react-native';
import { ThemeProvider as WebThemeProvider, createGlobalStyle } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';
import { useColorModeContext } from './colorMode';
import { getTheme, type EColorScheme, type Theme } from './tokens';

export const GlobalStyles = createGlobalStyle<{ theme: Theme }>`
  html, body {
    color: ${({ theme }) => theme.text};
    font-family: ${({ theme }) => theme.fontFamily.normal};
    -webkit-text-size-adjust: 100%;
    text-size-adjust: 100%;
    font-synthesis: style;
    -webkit-font-smoothing: antialiased;
    -moz-osx-font-smoothing: grayscale;
  }
  ::-webkit-scrollbar { width: 14px; height: 14px; }
  ::-webkit-scrollbar-track { background: ${({ theme }) => theme.background}; }
  ::-webkit-scrollbar-thumb {
    background-color: ${({ theme }) => theme.color.gray[40]};
    border-radius: 14px;
    border: 3px solid transparent;
    background-clip: content-box;
  }
  ::-webkit-scrollbar-thumb:hover { background-color: ${({ theme }) => theme.color.gray[50]}; }
  ::selection { background: ${({ theme }) => theme.color.blue[10]}; }
`;

/** Gives the token set of the resolved scheme to both styled flavours and installs the global styles. */
export function ThemeProvider({ children, scheme }: { children?: ReactNode; scheme?: EColorScheme }) {
  const { resolvedColorScheme } = useColorModeContext();
  const theme = getTheme(scheme ?? resolvedColorScheme);
  return (
    <WebThemeProvider theme={theme}>
      <NativeThemeProvider theme={theme}>
        {Platform.OS === 'web' ? <GlobalStyles theme={theme} /> : null}
        {children}
      </NativeThemeProvider>
    </WebThemeProvider>
  );
}
