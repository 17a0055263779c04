export const EColorScheme = { Light: 'light', Dark: 'dark' } as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EColorScheme = (typeof EColorScheme)[keyof typeof EColorScheme];

export const EColorMode = { System: 'system', Light: 'light', Dark: 'dark' } as const;
// eslint-disable-next-line @typescript-eslint/no-redeclare -- the value and its type share the name
export type EColorMode = (typeof EColorMode)[keyof typeof EColorMode];

export const FONT_FAMILY = {
  sans: 'Inter',
  sansItalic: 'InterItalic',
  mono: 'RobotoMono',
  monoItalic: 'RobotoMonoItalic',
} as const;

export const FONT_WEIGHT = {
  normal: '400',
  medium: '500',
  semibold: '600',
  bold: '700',
} as const;
export type FontWeightKey = keyof typeof FONT_WEIGHT;

export const PALETTE_STEPS = [0, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100] as const;
export type PaletteStep = (typeof PALETTE_STEPS)[number];
export type Hue = 'blue' | 'red' | 'green' | 'yellow' | 'purple' | 'gray';
export type Palette = Record<PaletteStep, string>;

function palette(values: string[]): Palette {
  const out = {} as Palette;
  PALETTE_STEPS.forEach((step, i) => {
    out[step] = values[i];
  });
  return out;
}

const lightPalettes: Record<Hue, Palette> = {
  blue: palette(['#F5F5FA', '#EBEBFF', '#DCDDFE', '#C3C5FD', '#9B9BFD', '#8383FC', '#6C64FC', '#5A52FA', '#483BF7', '#3424E5', '#1D0EBE', '#08050E']),
  red: palette(['#FFF8F9', '#FFF0F3', '#FFE0E6', '#FFB8C9', '#FF8F9E', '#FF687A', '#FA5672', '#EF2F4F', '#D3123F', '#B10A2E', '#8D041B', '#690012']),
  green: palette(['#F5FAF6', '#E7F9EA', '#DDF8E1', '#B9F4C2', '#93ECA2', '#6CDF89', '#58D183', '#38C774', '#1A9A52', '#1E803C', '#155C2C', '#083218']),
  yellow: palette(['#FFFFF2', '#FFF8DE', '#FFEEC9', '#FFDF99', '#FFD16E', '#FFC34B', '#F8B530', '#EFA91E', '#D99714', '#B37700', '#946405', '#6B4700']),
  purple: palette(['#fdf5ff', '#f5e6fa', '#ebd7f4', '#d1badf', '#bba1d0', '#aa8dc9', '#997ac9', '#8463ce', '#7046b0', '#5a2894', '#450b79', '#37005e']),
  gray: palette(['#F5F5F7', '#EAEAEC', '#DEDEDE', '#C2C3CA', '#A5A8B3', '#90929C', '#858893', '#666974', '#4D4F57', '#37383D', '#27272B', '#131416']),
};

// The dark scale runs from dark at step 0 to light at step 100.
const darkPalettes: Record<Hue, Palette> = {
  blue: palette(['#23222A', '#2F2E42', '#3E3C62', '#494780', '#4F4BAA', '#5A54C9', '#6861EA', '#8680FF', '#9E99FF', '#B6B3FF', '#CFCCFF', '#E7E5FF']),
  red: palette(['#2A2222', '#422E2E', '#623C3C', '#804747', '#AA4B4B', '#C95454', '#EA6161', '#FF8080', '#FF9999', '#FFB3B3', '#FFCCCC', '#FFE5E5']),
  green: palette(['#222A26', '#2E4236', '#3C624C', '#47805F', '#4BAA72', '#54C985', '#61EA9A', '#80FFB5', '#99FFC4', '#B3FFD2', '#CCFFE1', '#E5FFF0']),
  yellow: palette(['#2A2822', '#423E2E', '#625A3C', '#807447', '#AA954B', '#C9B054', '#EACD61', '#FFE380', '#FFE999', '#FFEEB3', '#FFF4CC', '#FFF9E5']),
  purple: palette(['#25222A', '#342E42', '#483C62', '#594780', '#694BAA', '#7954C9', '#8D61EA', '#A880FF', '#B999FF', '#CBB3FF', '#DCCCFF', '#EEE5FF']),
  gray: palette(['#232529', '#34363D', '#494B55', '#5B5F6B', '#717584', '#868A98', '#9FA2AD', '#BABCC4', '#C8CAD0', '#D6D7DC', '#E3E4E8', '#F1F2F3']),
};

const spacing = {} as Record<SpacingKey, string>;
export type SpacingKey = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9 | 10;
for (let k = 0; k <= 10; k++) spacing[k as SpacingKey] = `${k * 4}px`;

export type SizingKey = 0 | 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9;
const sizing = {} as Record<SizingKey, string>;
for (let k = 0; k <= 9; k++) sizing[k as SizingKey] = k === 0 ? '0px' : `${48 + (k - 1) * 12}px`;

// Half steps of the 4px grid: spacingHalf[n] sits between spacing[n] and spacing[n + 1].
const spacingHalf = { 0: '2px', 1: '6px', 2: '10px', 3: '14px' } as const;

// Values the theme does not vary between light and dark.
export const sharedTokens = {
  borderRadius: { xxsmall: '2px', xsmall: '4px', xsmallplus: '6px', small: '8px', smallplus: '10px', medium: '12px', large: '16px', max: '9999px' },
  borderWidth: { thin: '1px', medium: '2px', thick: '4px' },
  containerWidth: {
    xxsmall: '180px',
    xsmall: '280px',
    xsmallplus: '320px',
    small: '440px',
    medium: '580px',
    mediumLarge: '890px',
    large: '980px',
    // Centred columns of text: an empty state's line, a notice, a sign-in card, an error page.
    narrow: '360px',
    compact: '420px',
    card: '460px',
    reading: '480px',
  },
  // Fixed parts of the app's frame and menus.
  layout: {
    navRailWidth: '72px',
    navItemWidth: '56px',
    navTabWidth: '48px',
    iconBox: '36px',
    logo: '30px',
    tabRailWidth: '220px',
    tabRailItem: '34px',
    resizeHandle: '6px',
    menuMinWidth: '200px',
    menuItem: '28px',
    touchTarget: '44px',
    scrollPreview: '160px',
  },
  boxShadow: {
    tooltip: '0 8px 24px rgba(0, 0, 0, 0.16)',
    menu: '0 8px 24px rgba(0, 0, 0, 0.14)',
    modal: '0 12px 40px rgba(0, 0, 0, 0.18)',
  },
  elevation: { low: 1, mediumLow: 2, medium: 4, high: 8 },
  zIndex: { modal: 0, tooltip: 30, dropdown: 10000, toast: 99999 },
  fontFamily: { normal: FONT_FAMILY.sans, monospace: FONT_FAMILY.mono },
  fontWeight: { normal: 400, medium: 500, semibold: 600, bold: 700 },
  fontSize: {
    xxsmall: '10px',
    xxsmallplus: '11px',
    xsmall: '12px',
    xsmallplus: '13px',
    small: '14px',
    medium: '16px',
    large: '18px',
    xlarge: '20px',
    xxlarge: '24px',
    xxxlarge: '28px',
    display: '40px',
  },
  spacing,
  spacingHalf,
  sizing,
  lineHeight: {
    xsmall: 16 / 12,
    xsmallParagraph: 1.5,
    small: 18 / 14,
    smallParagraph: 22 / 14,
    medium: 1.25,
    mediumParagraph: 1.5,
    large: 1.2,
    xlarge: 4 / 3,
    xxlarge: 1.25,
    code: 18 / 14,
  },
  iconSize: {
    xxsmall: '8px',
    xsmall: '12px',
    small: '16px',
    medium: '20px',
    large: '24px',
    xlarge: '28px',
    xxlarge: '32px',
  },
  chart: ['#2F72DC', '#E0672E', '#109E86', '#8B5CF6', '#D2507E', '#B98200', '#1C97C9', '#4C9A3A'],
  fileType: {
    pdf: '#D2507E',
    document: '#2F72DC',
    spreadsheet: '#4C9A3A',
    slides: '#E0672E',
    media: '#8B5CF6',
    archive: '#B98200',
    other: '#666974',
  },
  // Fallback avatar colours, light and dark, picked by a hash of the name.
  avatarFallback: [
    ['#4D8EF7', '#2E66C1'],
    ['#9F78F8', '#764ED1'],
    ['#EE57A1', '#B53776'],
    ['#F59E0B', '#915D07'],
    ['#10B981', '#0A7753'],
    ['#06B6D4', '#047285'],
    ['#F97316', '#A94E0F'],
    ['#8184F4', '#5759D3'],
    ['#14B8A6', '#0D756A'],
    ['#F15E5E', '#BE3636'],
  ] as readonly (readonly [string, string])[],
  white: '#FFFFFF',
  black: '#000000',
};

export type FontSizeKey = keyof typeof sharedTokens.fontSize;
export type LineHeightKey = keyof typeof sharedTokens.lineHeight;
export type IconSizeKey = keyof typeof sharedTokens.iconSize;
export type BorderRadiusKey = keyof typeof sharedTokens.borderRadius;
export type ContainerWidthKey = keyof typeof sharedTokens.containerWidth;

export const lightTheme = {
  ...sharedTokens,
  colorScheme: EColorScheme.Light as EColorScheme,
  text: '#27272B',
  background: '#FFFFFF',
  backgroundTransparent: '#FFFFFF00',
  subtle: '#C2C3CA',
  primary: '#5A52FA',
  secondary: '#858893',
  success: '#58D183',
  warning: '#F8B530',
  error: '#EF2F4F',
  indicator: '#38C774',
  backdrop: '#52525250',
  activeHover: '#E4E4E5',
  panel: { body: '#FFFFFF', card: '#FFFFFF', main: '#FFFFFF', overlay: '#FFFFFF', dock: '#FBF9F6', sidebar: '#FBF9F6' },
  shadow: {
    panel: 'rgba(0, 0, 0, 0.1)',
    raised: '0 24px 60px rgba(39, 39, 43, 0.10)',
    raisedSoft: '0 8px 24px rgba(39, 39, 43, 0.06)',
    accentGlow: 'rgba(132, 99, 206, 0.14)',
  },
  border: { subtle: 'rgba(0, 0, 0, 0.08)' },
  glass: { fill: 'rgba(255, 255, 255, 0.72)', menuFill: '#FFFFFF', border: 'rgba(0, 0, 0, 0.12)' },
  color: lightPalettes,
};

export type Theme = typeof lightTheme;

export const darkTheme: Theme = {
  ...sharedTokens,
  colorScheme: EColorScheme.Dark,
  text: '#E8EAED',
  background: '#191919',
  backgroundTransparent: '#19191900',
  subtle: '#5B5F6B',
  primary: '#8680FF',
  secondary: '#9FA2AD',
  success: '#61EA9A',
  warning: '#EACD61',
  error: '#EA6161',
  indicator: '#4BAA72',
  backdrop: '#52525250',
  activeHover: '#3F4149',
  panel: { body: '#191919', card: '#191919', main: '#191919', overlay: '#191919', dock: '#1C1C1C', sidebar: '#1C1C1C' },
  shadow: {
    panel: 'rgba(0, 0, 0, 0.3)',
    raised: '0 24px 60px rgba(0, 0, 0, 0.45)',
    raisedSoft: '0 8px 24px rgba(0, 0, 0, 0.35)',
    accentGlow: 'rgba(168, 128, 255, 0.16)',
  },
  border: { subtle: 'rgba(255, 255, 255, 0.08)' },
  glass: { fill: 'rgba(44, 44, 46, 0.68)', menuFill: '#1C1C1E', border: 'rgba(255, 255, 255, 0.1)' },
  color: darkPalettes,
};

export function getTheme(scheme: EColorScheme | string | null | undefined): Theme {
  return scheme === EColorScheme.Dark ? darkTheme : lightTheme;
}

/** Pixel number of a "NNpx" token (or a plain number). */
export function px(value: string | number): number {
  return typeof value === 'number' ? value : parseFloat(value);
}

/** Pixels of a spacing step, for style objects (the steps are the same in every theme). */
export function space(step: SpacingKey): number {
  return px(sharedTokens.spacing[step]);
}

/** Pixels of the half step above `step`. */
export function halfSpace(step: keyof typeof spacingHalf): number {
  return px(sharedTokens.spacingHalf[step]);
}

/** Line height in pixels of a font size at one of the line-height ratios. */
export function lineHeightPx(size: FontSizeKey, ratio: LineHeightKey): number {
  return Math.round(px(sharedTokens.fontSize[size]) * sharedTokens.lineHeight[ratio] * 100) / 100;
}

/** Style fragments for the sans and mono families at a weight. */
export const typography = {
  sans: (weight: FontWeightKey = 'normal') => ({ fontFamily: FONT_FAMILY.sans, fontWeight: FONT_WEIGHT[weight] }),
  mono: (weight: FontWeightKey = 'normal') => ({ fontFamily: FONT_FAMILY.mono, fontWeight: FONT_WEIGHT[weight] }),
};
