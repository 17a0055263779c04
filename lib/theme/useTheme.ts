import { useContext } from 'react';
import { ThemeContext } from 'styled-components';
import { ThemeContext as NativeThemeContext } from 'styled-components/native';
import { lightTheme, type Theme } from './tokens';

const isTheme = (value: unknown): value is Theme => !!value && typeof value === 'object' && 'color' in (value as object);

/** The current token set (light outside a provider). */
export function useTheme(): Theme {
  const web = useContext(ThemeContext);
  const native = useContext(NativeThemeContext);
  if (isTheme(native)) return native;
  if (isTheme(web)) return web;
  return lightTheme;
}
