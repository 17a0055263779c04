import { Platform } from 'react-native';
import { getIntentColor, type EIntent } from './intents';
import { px, type FontSizeKey, type LineHeightKey, type SizingKey, type SpacingKey, type Theme } from './tokens';

type Themed = { theme: Theme };
export type SpacingValue = SpacingKey | string | number;
export type SizeValue = SizingKey | string | number;

export interface SpacingProps {
  p?: SpacingValue; px?: SpacingValue; py?: SpacingValue; pt?: SpacingValue; pb?: SpacingValue; pl?: SpacingValue; pr?: SpacingValue;
  m?: SpacingValue; mx?: SpacingValue; my?: SpacingValue; mt?: SpacingValue; mb?: SpacingValue; ml?: SpacingValue; mr?: SpacingValue;
}

export interface SizeProps {
  height?: SizeValue; width?: SizeValue; minHeight?: SizeValue; maxHeight?: SizeValue; minWidth?: SizeValue; maxWidth?: SizeValue;
}

export interface FlexProps {
  flex?: number; basis?: number; grow?: number; shrink?: number;
}

export interface ColorProps {
  background?: string;
  color?: string;
}

export interface TextStyleProps {
  size?: FontSizeKey;
  lineHeight?: LineHeightKey;
  weight?: 'normal' | 'medium' | 'semibold' | 'bold';
  family?: 'normal' | 'monospace';
}

const cssValue = (v: string | number) => (typeof v === 'number' ? `${v}px` : v);

export function spacingValue(theme: Theme, value: SpacingValue | undefined): string {
  if (value === undefined || value === null) return '0px';
  if (typeof value === 'number' && value in theme.spacing && Number.isInteger(value)) return theme.spacing[value as SpacingKey];
  return cssValue(value);
}

export function sizeValue(theme: Theme, value: SizeValue): string {
  if (typeof value === 'number' && Number.isInteger(value) && value in theme.sizing) return theme.sizing[value as SizingKey];
  return cssValue(value);
}

const SIDES = [
  ['top', 't', 'y'],
  ['bottom', 'b', 'y'],
  ['left', 'l', 'x'],
  ['right', 'r', 'x'],
] as const;

function sideCss(kind: 'p' | 'm', props: SpacingProps & Themed): string {
  const prefix = kind === 'p' ? 'padding' : 'margin';
  const all = props[kind];
  const given = [all, props[`${kind}x`], props[`${kind}y`], ...SIDES.map(([, k]) => props[`${kind}${k}`])].some((v) => v !== undefined);
  if (!given) return '';
  return SIDES.map(([side, k, axis]) => {
    const value = props[`${kind}${k}` as keyof SpacingProps] ?? props[`${kind}${axis}` as keyof SpacingProps] ?? all;
    return `${prefix}-${side}: ${spacingValue(props.theme, value)};`;
  }).join('\n');
}

/** Padding and margin from p/px/py/pt/pb/pl/pr and m…: the most specific value wins. */
export function spacingCss(props: SpacingProps & Themed): string {
  return [sideCss('p', props), sideCss('m', props)].filter(Boolean).join('\n');
}

const SIZE_KEYS: [keyof SizeProps, string][] = [
  ['height', 'height'],
  ['width', 'width'],
  ['minHeight', 'min-height'],
  ['maxHeight', 'max-height'],
  ['minWidth', 'min-width'],
  ['maxWidth', 'max-width'],
];

export function sizeCss(props: SizeProps & Themed): string {
  return SIZE_KEYS.filter(([k]) => props[k] !== undefined)
    .map(([k, css]) => `${css}: ${sizeValue(props.theme, props[k] as SizeValue)};`)
    .join('\n');
}

export function flexCss(props: FlexProps): string {
  const out: string[] = [];
  if (props.flex !== undefined) out.push(`flex: ${props.flex};`);
  if (props.basis !== undefined) out.push(`flex-basis: ${props.basis}%;`);
  if (props.grow !== undefined) out.push(`flex-grow: ${props.grow};`);
  if (props.shrink !== undefined) out.push(`flex-shrink: ${props.shrink};`);
  return out.join('\n');
}

/** A theme colour by path ("panel.main", "background") or a literal colour. */
export function resolveColor(theme: Theme, value: string): string {
  let node: unknown = theme;
  for (const part of value.split('.')) {
    if (node && typeof node === 'object' && part in (node as object)) node = (node as Record<string, unknown>)[part];
    else return value;
  }
  return typeof node === 'string' ? node : value;
}

export function backgroundColorCss(props: ColorProps & Themed): string {
  return props.background ? `background-color: ${resolveColor(props.theme, props.background)};` : '';
}

export function colorCss(props: ColorProps & Themed & { intent?: EIntent }): string {
  const color = props.color ? resolveColor(props.theme, props.color) : getIntentColor(props.theme, props.intent ?? 'default');
  return `color: ${color};`;
}

/** Line height in px: the multiplier times the font size, rounded to 3 decimals. */
export function lineHeightPx(theme: Theme, size: FontSizeKey = 'small', lineHeight: LineHeightKey = 'medium'): string {
  const value = theme.lineHeight[lineHeight] * px(theme.fontSize[size]);
  return `${Math.round(value * 1000) / 1000}px`;
}

export function textCss(props: TextStyleProps & Themed): string {
  const { theme, size = 'small', lineHeight = 'medium', weight = 'normal', family = 'normal' } = props;
  return [
    `font-size: ${theme.fontSize[size]};`,
    `line-height: ${lineHeightPx(theme, size, lineHeight)};`,
    `font-weight: ${theme.fontWeight[weight]};`,
    `font-family: ${theme.fontFamily[family]};`,
  ].join('\n');
}

export interface InteractionState {
  hovered?: boolean;
  pressed?: boolean;
}

/** Background of a pressable: hover and press colours, gray 0 and gray 10 by default. */
export function getPressableStyle(
  theme: Theme,
  state: InteractionState,
  colors: { hoverColor?: string; pressedColor?: string } = {},
): { backgroundColor?: string } {
  if (state.pressed) return { backgroundColor: colors.pressedColor ?? theme.color.gray[10] };
  if (state.hovered) return { backgroundColor: colors.hoverColor ?? theme.color.gray[0] };
  return {};
}

export interface HoverActiveState {
  disabled?: boolean;
  active?: boolean;
  hovered?: boolean;
}

/** Rows that can be hovered and selected. */
export function getHoverActiveCss(theme: Theme, state: HoverActiveState): Record<string, string | number> {
  if (state.disabled) return { opacity: 0.5, cursor: 'not-allowed' };
  let backgroundColor = 'transparent';
  if (state.active) backgroundColor = state.hovered ? theme.activeHover : theme.color.gray[5];
  else if (state.hovered) backgroundColor = theme.color.gray[0];
  return { backgroundColor, cursor: 'pointer' };
}

export function hoverActiveCss(props: HoverActiveState & Themed): string {
  const style = getHoverActiveCss(props.theme, props);
  if (props.disabled) return 'opacity: 0.5;';
  return `background-color: ${style.backgroundColor};`;
}

export function disabledCss(props: { disabled?: boolean }): string {
  return props.disabled ? 'opacity: 0.5;' : '';
}

export type ShadowLevel = 'low' | 'mediumLow' | 'medium' | 'high';

const SHADOWS: Record<ShadowLevel, { y: number; opacity: number; blur: number; elevation: number }> = {
  low: { y: 1, opacity: 0.1, blur: 2, elevation: 1 },
  mediumLow: { y: 2, opacity: 0.1, blur: 8, elevation: 2 },
  medium: { y: 2, opacity: 0.1, blur: 8, elevation: 4 },
  high: { y: 4, opacity: 0.1, blur: 16, elevation: 8 },
};

function withAlpha(hex: string, alpha: number): string {
  const h = hex.replace('#', '');
  const r = parseInt(h.slice(0, 2), 16);
  const g = parseInt(h.slice(2, 4), 16);
  const b = parseInt(h.slice(4, 6), 16);
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}

/** Shadow style in the text colour: a box shadow on the web, shadow props and elevation natively. */
export function getShadowCss(theme: Theme, level: ShadowLevel): Record<string, unknown> {
  const s = SHADOWS[level];
  if (Platform.OS === 'web') return { boxShadow: `0px ${s.y}px ${s.blur}px ${withAlpha(theme.text, s.opacity)}` };
  return {
    shadowColor: theme.text,
    shadowOffset: { width: 0, height: s.y },
    shadowOpacity: s.opacity,
    shadowRadius: s.blur,
    elevation: s.elevation,
  };
}

export const shadowCss = (theme: Theme, level: ShadowLevel = 'low') => getShadowCss(theme, level);
export const lowShadowCss = (theme: Theme) => getShadowCss(theme, 'low');
export const mediumLowShadowCss = (theme: Theme) => getShadowCss(theme, 'mediumLow');
export const mediumShadowCss = (theme: Theme) => getShadowCss(theme, 'medium');
export const highShadowCss = (theme: Theme) => getShadowCss(theme, 'high');
