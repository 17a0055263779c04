export { useTheme } from './useTheme';
export { useScreenSm, useReducedMotion, useUsingTouch } from './breakpoints';
export { ColorModeProvider, useColorModeContext } from './colorMode';
export { ThemeProvider } from './ThemeProvider';
export {
  px,
  EColorMode,
  lightTheme,
  EColorScheme,
  type Theme,
  darkTheme,
  FONT_FAMILY,
  getTheme,
  type Hue,
  type FontSizeKey,
  type LineHeightKey,
  type IconSizeKey,
  type SpacingKey,
} from './tokens';
export {
  mediumLowShadowCss,
  getShadowCss,
  getPressableStyle,
  resolveColor,
  textCss,
  // tokens.ts has a lineHeightPx of its own (a number for style objects); this one is the CSS length.
  lineHeightPx as lineHeightCss,
  backgroundColorCss,
  flexCss,
  sizeCss,
  spacingCss,
  spacingValue,
  type ColorProps,
  type FlexProps,
  type SizeProps,
  type SpacingProps,
  type SpacingValue,
} from './css';
export { INTENT_COLORS, getIntentColor, type EIntent, ICON_COLORS } from './intents';
export { halfSpace, lineHeightPx, space, sharedTokens } from './tokens';
