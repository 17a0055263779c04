import { circle as C, dot, gear, rect as R, sparkle, star } from './shapes';

/**
 * One drawing element, in current colour unless it says otherwise:
 * - ['s', d, width?]        stroked path
 * - ['f', d]                filled and stroked path (same outer size as the outline form)
 * - ['p', d, evenOdd?]      plain fill, no stroke
 * - ['m', d, cut, cutWidth?] filled and stroked path with the `cut` strokes knocked out
 * - ['c', d, colour]        plain fill in a fixed colour
 */
export type IconElement =
  | readonly ['s', string, number?]
  | readonly ['f', string]
  | readonly ['p', string, boolean?]
  | readonly ['m', string, string, number?]
  | readonly ['c', string, string];
export type IconFragment = readonly IconElement[];

const s = (d: string, w?: number): IconElement => (w === undefined ? ['s', d] : ['s', d, w]);
const f = (d: string): IconElement => ['f', d];
const p = (d: string, evenOdd?: boolean): IconElement => (evenOdd ? ['p', d, true] : ['p', d]);
const m = (d: string, cut: string, w?: number): IconElement => (w === undefined ? ['m', d, cut] : ['m', d, cut, w]);

const SLASH = 'M3 3l18 18';

// Shared silhouettes.
const BELL = 'M18 16v-5a6 6 0 0 0-12 0v5l-2 2h16z';
const BELL_CLAPPER = 'M10 20.5a2 2 0 0 0 4 0';
const MARKER = 'M5 3h14a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2h-4l-3 3-3-3H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z';
const BUBBLE = 'M5 4h14a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-9l-5 4v-4a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z';
const ROUND_BUBBLE = 'M21 12a9 9 0 0 1-13.2 8L3 21l1.1-4.6A9 9 0 1 1 21 12z';
const FILE = 'M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z';
const FILE_FOLD = 'M14 2v6h6';
const FIELD = R(2, 4, 20, 16, 3);
const CORNERS = 'M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M21 16v3a2 2 0 0 1-2 2h-3M8 21H5a2 2 0 0 1-2-2v-3';
const COIN = C(12, 12, 9);
const COIN_C = 'M14.5 9.2a3.5 3.5 0 1 0 0 5.6';
const COIN_X = 'M9.5 9.5l5 5M14.5 9.5l-5 5';
const COIN_BANG = 'M12 7.5v5M12 16h.01';
const SHAPES = `${R(3, 3, 8, 8, 1.5)}${C(17, 7, 4)}M7 13.5l4 7H3z`;
const CALENDAR = R(3, 5, 18, 16, 2);
const CALENDAR_RINGS = 'M8 3v4M16 3v4';
const EYE = 'M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z';
const FILTER = 'M3 4h18l-7 8.5V19l-4 2v-8.5z';
const FOLDER = 'M3 6a2 2 0 0 1 2-2h4l2 2.5h8a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z';
const GROUP_HEADS = `${C(9, 8, 3.5)}${C(17, 9, 2.5)}`;
const HOME = 'M3 10.5L12 3l9 7.5V20a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z';
const PUZZLE = 'M4 8h4a2 2 0 0 1 4 0h4v4a2 2 0 0 1 0 4v4H4z';
const ROCKET = 'M12 2.5c3 2 4.5 5 4.5 9v4.5h-9v-4.5c0-4 1.5-7 4.5-9z';
const ROCKET_FINS = 'M7.5 13l-3 3v3l3-1.5M16.5 13l3 3v3l-3-1.5M10.5 19.5L12 22l1.5-2.5';
const BULB = 'M12 3a6 6 0 0 0-3.5 10.9c.6.5 1 1.2 1 2V16h5v-.1c0-.8.4-1.5 1-2A6 6 0 0 0 12 3z';
const LOCK_BODY = R(4, 11, 16, 10, 2);
const MOON = 'M20 14.5A8.5 8.5 0 1 1 9.5 4a7 7 0 0 0 10.5 10.5z';
const SLIDERS = 'M4 6h10M20 6h0M4 12h2M12 12h8M4 18h12M22 18h0';
const KNOBS = `${C(17, 6, 2.5)}${C(9, 12, 2.5)}${C(19, 18, 2.5)}`;
const CRYSTAL_BALL = C(12, 10.5, 7);
const RECORD_SPLIT = R(2, 5, 20, 14, 2);
const PLANE = 'M21 3l-6.5 18-4.5-7-7-4.5z';
const GEAR = gear(12, 12, 10, 7.2, 8);
const STAR = star(12, 12.5, 9.5, 4.2);
const SUN_RAYS = 'M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4';
const TAG = 'M3 4v7.2a2 2 0 0 0 .6 1.4l8.8 8.8a2 2 0 0 0 2.8 0l6.2-6.2a2 2 0 0 0 0-2.8L12.6 3.6A2 2 0 0 0 11.2 3H4a1 1 0 0 0-1 1z';
const THUMB_UP_HAND = 'M7 11l4-8a2.5 2.5 0 0 1 2.5 2.5V9h5.2a2 2 0 0 1 2 2.3l-1.3 8a2 2 0 0 1-2 1.7H7z';
const THUMB_UP_CUFF = 'M7 11v10H4a1 1 0 0 1-1-1v-8a1 1 0 0 1 1-1z';
const THUMB_DOWN_HAND = 'M7 13l4 8a2.5 2.5 0 0 0 2.5-2.5V15h5.2a2 2 0 0 0 2-2.3l-1.3-8a2 2 0 0 0-2-1.7H7z';
const THUMB_DOWN_CUFF = 'M7 13V3H4a1 1 0 0 0-1 1v8a1 1 0 0 0 1 1z';
const USER_HEAD = C(12, 8, 4);
const USER_BODY = 'M4 21a8 8 0 0 1 16 0';
const WARNING = 'M12 3.5l9.5 16.5h-19z';
const MAGNIFIER = C(11, 11, 7);
const OCTAGON = 'M8 2.5h8l5.5 5.5v8L16 21.5H8L2.5 16V8z';
const MIC = R(9, 2, 6, 12, 3);
const MIC_STAND = 'M5 10v1a7 7 0 0 0 14 0v-1M12 18v4M8 22h8';
const CAMERA = `${R(2, 6, 14, 12, 2)}M16 10.5l6-3.5v10l-6-3.5z`;
const MONITOR = R(2, 3, 20, 14, 2);
const MONITOR_STAND = 'M8 21h8M12 17v4';
const TABLE_SMALL = `${R(3, 3, 12, 12, 2)}M3 9h12M9 3v12`;
const WINDOW = R(3, 4, 18, 16, 2);
const ZERO = (cx: number, top = 7, h = 10, w = 4) =>
  `M${cx} ${top}a${w / 2} ${w / 2} 0 0 1 ${w / 2} ${w / 2}v${h - w}a${w / 2} ${w / 2} 0 0 1 ${-w} 0v${-(h - w)}a${w / 2} ${w / 2} 0 0 1 ${w / 2} ${-w / 2}z`;

/** Glyphs drawn inside the field frame; each also has an "-excluded" form with a slash. */
const FIELD_GLYPHS = {
  boolean: 'M8 12l2.5 2.5L16 9',
  currency: 'M12 7.5v9M14.5 9.5H11a1.5 1.5 0 0 0 0 3h2a1.5 1.5 0 0 1 0 3H9.5',
  decimal: `M8 15h.01${ZERO(14, 9, 6, 4)}`,
  dictionary: 'M7 10h3M7 14h3M13 10h4M13 14h4',
  dropdown: 'M7 12h4M14 10.5l2 2 2-2',
  email: `${C(12, 12, 2)}M14 10v2.5a1.5 1.5 0 0 0 3 0V12a5 5 0 1 0-2 4`,
  generic: 'M8 12h.01M12 12h.01M16 12h.01',
  image: 'M6 16l4-4 3 3 2-2 3 3M15 9h.01',
  integer: 'M10.5 8l-1 8M14.5 8l-1 8M7.5 10.5h9M7 13.5h9',
  list: 'M7 10h.01M7 14h.01M10 10h7M10 14h7',
  table: 'M6 8h12v8H6zM6 12h12M12 8v8',
  'table-extracted': 'M6 8h8v8H6zM6 12h8M10 8v8M16 12h2.5M17 10l2 2-2 2',
  'table-extracted-multisegment': 'M6 8h7v3.5H6zM6 12.5h7V16H6zM15.5 12h3M17 10l2 2-2 2',
  'text-string': 'M7.5 8.5h9M12 8.5V16',
} as const;

function field(glyph: string, excluded = false): IconFragment {
  return excluded ? [s(FIELD), s(glyph, 1.75), s('M4 4l16 16')] : [s(FIELD), s(glyph, 1.75)];
}

function fileWith(glyph: string, w = 1.75): IconFragment {
  return [s(FILE), s(FILE_FOLD), s(glyph, w)];
}

export const IconContent = {
  activity: [s('M22 12h-4l-3 9L9 3l-3 9H2')],
  'add-message': [s(BUBBLE), s('M12 7.5v6M9 10.5h6')],
  'add-scope': [s(CORNERS), s('M12 8v8M8 12h8')],
  'add-table-column': [s('M3 5h10v14H3zM8 5v14M3 12h10'), s('M19 9v6M16 12h6')],
  'add-table-row': [s('M5 3h14v10H5zM5 8h14M12 3v10'), s('M12 16v6M9 19h6')],
  alert: [s(BELL), s(BELL_CLAPPER)],
  'alert-check': [s(BELL), s(BELL_CLAPPER), s('M9.5 11.5l2 2 3.5-3.5')],
  'alert-off': [s(BELL), s(BELL_CLAPPER), s(SLASH)],
  'alert-filled': [f(BELL), s(BELL_CLAPPER)],
  apple: [
    f('M12 7.5c-2-1.5-7-1.5-7 4.5 0 4 2.5 8.5 5 8.5 1 0 1.5-.5 2-.5s1 .5 2 .5c2.5 0 5-4.5 5-8.5 0-6-5-6-7-4.5z'),
    s('M12 7.5c0-2 1-3.5 3-4.5'),
  ],
  annotate: [s('M4 20h4L19 9l-4-4L4 16z'), s('M13 20h7')],
  'annotation-complete': [s(MARKER), s('M8.5 10.5l2.5 2.5 4.5-4.5')],
  'annotation-complete-filled': [m(MARKER, 'M8.5 10.5l2.5 2.5 4.5-4.5')],
  'annotation-info': [s(MARKER), s('M12 10v4M12 7h.01')],
  'annotation-in-progress': [s(MARKER), s('M8.5 10.5h.01M12 10.5h.01M15.5 10.5h.01')],
  'annotation-in-progress-filled': [m(MARKER, 'M8.5 10.5h.01M12 10.5h.01M15.5 10.5h.01', 2.5)],
  'annotation-not-started': [s(MARKER), s(C(12, 10.5, 3))],
  'annotation-not-started-filled': [m(MARKER, C(12, 10.5, 3))],
  archive: [s('M3 4h18v4H3z'), s('M5 8v11a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V8M10 12h4')],
  'arrow-down': [s('M12 4v16M6 14l6 6 6-6')],
  'arrow-down-left': [s('M18 6L6 18M6 8v10h10')],
  'arrow-down-right': [s('M6 6l12 12M18 8v10H8')],
  'arrow-left': [s('M20 12H4M10 6l-6 6 6 6')],
  'arrow-right': [s('M4 12h16M14 6l6 6-6 6')],
  'arrow-up': [s('M12 20V4M6 10l6-6 6 6')],
  'arrow-up-left': [s('M18 18L6 6M6 16V6h10')],
  'arrow-up-right': [s('M6 18L18 6M8 6h10v10')],
  'at-sign': [s(C(12, 12, 4)), s('M16 8v5a3 3 0 0 0 6 0v-1a10 10 0 1 0-4 8')],
  attachment: [s('M20 11.5l-8.2 8.2a5 5 0 0 1-7.1-7.1l8.5-8.5a3.3 3.3 0 0 1 4.7 4.7l-8.5 8.5a1.7 1.7 0 0 1-2.4-2.4L14.6 7')],
  auto: [s(sparkle(10, 13, 7)), s(sparkle(18.5, 5.5, 3))],
  'auto-filled': [f(sparkle(10, 13, 7)), f(sparkle(18.5, 5.5, 3))],
  'audio-recorder': [s(MIC), s(MIC_STAND)],
  'audio-recorder-off': [s(MIC), s(MIC_STAND), s(SLASH)],
  blank: [],
  blockquote: [s('M4 5v14'), s('M9 7h11M9 12h11M9 17h7')],
  'book-closed': [s('M5 20V4a2 2 0 0 1 2-2h12v16H7a2 2 0 0 0-2 2 2 2 0 0 0 2 2h12v-4'), s('M9 6h6')],
  bold: [s('M7 4h6a4 4 0 0 1 0 8H7zM7 12h7a4 4 0 0 1 0 8H7z')],
  bookmark: [s('M6 3h12v18l-6-4.5L6 21z')],
  'bookmark-filled': [f('M6 3h12v18l-6-4.5L6 21z')],
  brackets: [s('M8 4H5v16h3M16 4h3v16h-3')],
  boolean: [s(R(2, 7, 20, 10, 5)), p(C(17, 12, 2.5))],
  branch: [s(`${C(6, 5, 2)}${C(6, 19, 2)}${C(18, 7, 2)}`), s('M6 7v10M18 9v2a3 3 0 0 1-3 3H9a3 3 0 0 0-3 3')],
  'branch-filled': [f(`${C(6, 5, 2)}${C(6, 19, 2)}${C(18, 7, 2)}`), s('M6 7v10M18 9v2a3 3 0 0 1-3 3H9a3 3 0 0 0-3 3')],
  briefcase: [s(R(3, 7, 18, 13, 2)), s('M9 7V5a1 1 0 0 1 1-1h4a1 1 0 0 1 1 1v2M3 13h18')],
  calendar: [s(CALENDAR), s(`M3 10h18${CALENDAR_RINGS}`)],
  'calendar-filled': [
    m(CALENDAR, `M3 10h18${dot(8, 14)}${dot(12, 14)}${dot(16, 14)}${dot(8, 17.5)}${dot(12, 17.5)}`, 1.75),
    s(CALENDAR_RINGS),
  ],
  'caps-lock': [s('M12 3l8 8h-4v4H8v-4H4z'), s('M8 19h8')],
  'caret-down': [f('M6 9h12l-6 7z')],
  'caret-left': [f('M15 6v12l-7-6z')],
  'caret-right': [f('M9 6v12l7-6z')],
  'caret-up': [f('M6 15h12l-6-7z')],
  chat: [s(BUBBLE)],
  'chat-filled': [f(BUBBLE)],
  chatbot: [s(BUBBLE), s('M9 9v1.5M15 9v1.5M9.5 13a3.5 3.5 0 0 0 5 0')],
  check: [s('M4 12.5l5 5L20 6.5')],
  'check-checkbox': [m(R(3, 3, 18, 18, 3), 'M7.5 12l3 3 6-6')],
  'checkbox-list': [s(`${R(3, 3.5, 6, 6, 1)}${R(3, 14.5, 6, 6, 1)}`), s('M12 6.5h9M12 17.5h9'), s('M4.5 6.5l1.2 1.2 1.8-2', 1.5)],
  'check-circle': [s(C(12, 12, 10)), s('M7.5 12.5l3 3 6-6')],
  'check-circle-filled': [m(C(12, 12, 10), 'M7.5 12.5l3 3 6-6')],
  'chevron-down': [s('M6 9l6 6 6-6')],
  'chevron-left': [s('M15 6l-6 6 6 6')],
  'chevron-right': [s('M9 6l6 6-6 6')],
  'chevron-up': [s('M6 15l6-6 6 6')],
  'chevrons-down': [s('M7 6l5 5 5-5M7 13l5 5 5-5')],
  'chevrons-left': [s('M18 7l-5 5 5 5M11 7l-5 5 5 5')],
  'chevrons-right': [s('M6 7l5 5-5 5M13 7l5 5-5 5')],
  'chevrons-up': [s('M7 18l5-5 5 5M7 11l5-5 5 5')],
  circle: [s(C(12, 12, 9))],
  'circle-filled': [f(C(12, 12, 9))],
  'circle-half-filled': [s(C(12, 12, 9)), p('M12 3a9 9 0 0 0 0 18z')],
  class: [s(SHAPES), s(R(13, 13, 8, 8, 1.5))],
  'class-filled': [f(SHAPES), f(R(13, 13, 8, 8, 1.5))],
  'class-add': [s(SHAPES), s('M17 13v8M13 17h8')],
  'class-error': [s(SHAPES), s('M17 13v4.5M17 20.5h.01')],
  'code-file': fileWith(
    'M10 11.5c-1 0-1.5.5-1.5 1.5v.5c0 .5-.5 1-1 1 .5 0 1 .5 1 1v.5c0 1 .5 1.5 1.5 1.5M14 11.5c1 0 1.5.5 1.5 1.5v.5c0 .5.5 1 1 1-.5 0-1 .5-1 1v.5c0 1-.5 1.5-1.5 1.5',
    1.5,
  ),
  clear: [s('M3.5 15.5L13 6l6 6-7.5 7.5H7.5z'), s('M8.2 10.8l6 6M12.5 19.5H20')],
  'clear-filled': [m('M3.5 15.5L13 6l6 6-7.5 7.5H7.5z', 'M8.2 10.8l6 6', 1.75), s('M12.5 19.5H20')],
  clock: [s(C(12, 12, 9)), s('M12 7v5l3 2')],
  cloud: [s('M7 18a4 4 0 0 1-.5-8 6 6 0 0 1 11.5 1.5A3.5 3.5 0 0 1 17.5 18z')],
  code: [s('M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16')],
  'code-block': [s(WINDOW), s('M9.5 9.5L7 12l2.5 2.5M14.5 9.5L17 12l-2.5 2.5')],
  'code-editor': [s(WINDOW), s('M3 8.5h18M7.5 12.5l2 2-2 2M12 16.5h4.5')],
  'code-editor-filled': [m(WINDOW, 'M3 8.5h18M7.5 12.5l2 2-2 2M12 16.5h4.5', 1.75)],
  collapse: [s('M8 4l4 4 4-4M8 20l4-4 4 4M4 12h16')],
  'collapse-all': [s('M7 3l5 4 5-4M7 21l5-4 5 4M4 10.5h16M4 13.5h16')],
  command: [s('M9 9V6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z')],
  compass: [s(C(12, 12, 9)), s('M15.5 8.5l-2 5-5 2 2-5z')],
  control: [s(R(3, 3, 18, 18, 3)), s('M8 14l4-4 4 4')],
  copy: [s(R(8, 8, 13, 13, 2)), s('M16 8V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h3')],
  'copy-2': [s(R(4, 7, 12, 14, 2)), s('M8 3h10a2 2 0 0 1 2 2v12')],
  'copy-filled': [f(R(8, 8, 13, 13, 2)), s('M16 8V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h3')],
  cpu: [s(R(6, 6, 12, 12, 2)), s(R(9.5, 9.5, 5, 5, 0.5)), s('M10 2v4M14 2v4M10 18v4M14 18v4M2 10h4M2 14h4M18 10h4M18 14h4')],
  'credit-card': [s(R(2, 5, 20, 14, 2)), s('M2 10h20M6 15h4')],
  'csv-file': fileWith('M8 12h8v6H8zM12 12v6M8 15h8', 1.5),
  credits: [s(COIN), s(COIN_C)],
  'credits-off': [s(COIN), s(COIN_C), s('M5 5l14 14')],
  'credits-error': [s(COIN), s(COIN_X)],
  'credits-error-filled': [m(COIN, COIN_X)],
  'credits-filled': [m(COIN, COIN_C)],
  'credits-warning': [s(COIN), s(COIN_BANG)],
  'credits-warning-filled': [m(COIN, COIN_BANG)],
  'cross-class': [s(SHAPES), s('M14 14l6 6M20 14l-6 6')],
  crosshair: [s(C(12, 12, 9)), s('M12 2v5M12 17v5M2 12h5M17 12h5')],
  cube: [s('M12 2.5l8.5 4.5v10L12 21.5 3.5 17V7z'), s('M3.5 7L12 11.5 20.5 7M12 11.5v10')],
  currency: [s('M12 2v20M16.5 6.5H10a3 3 0 0 0 0 6h4a3 3 0 0 1 0 6H7')],
  dashboard: [s(`${R(3, 3, 7, 9, 1.5)}${R(14, 3, 7, 5, 1.5)}${R(14, 12, 7, 9, 1.5)}${R(3, 16, 7, 5, 1.5)}`)],
  'dashboard-filled': [f(`${R(3, 3, 7, 9, 1.5)}${R(14, 3, 7, 5, 1.5)}${R(14, 12, 7, 9, 1.5)}${R(3, 16, 7, 5, 1.5)}`)],
  database: [
    s('M4 5c0-1.7 3.6-3 8-3s8 1.3 8 3-3.6 3-8 3-8-1.3-8-3z'),
    s('M4 5v14c0 1.7 3.6 3 8 3s8-1.3 8-3V5M4 12c0 1.7 3.6 3 8 3s8-1.3 8-3'),
  ],
  dataset: [s('M12 3l9 4.5-9 4.5-9-4.5z'), s('M3 12l9 4.5 9-4.5M3 16.5L12 21l9-4.5')],
  'dataset-filled': [f('M12 3l9 4.5-9 4.5-9-4.5z'), s('M3 12l9 4.5 9-4.5M3 16.5L12 21l9-4.5')],
  decimal: [s(`M4 17h.01${ZERO(10)}${ZERO(17)}`)],
  delete: [s('M3 6h18M8 6V4a1 1 0 0 1 1-1h6a1 1 0 0 1 1 1v2'), s('M5 6l1 14a1 1 0 0 0 1 1h10a1 1 0 0 0 1-1l1-14M10 11v5M14 11v5')],
  'delete-filled': [s('M3 6h18M8 6V4a1 1 0 0 1 1-1h6a1 1 0 0 1 1 1v2'), m('M5 6l1 14a1 1 0 0 0 1 1h10a1 1 0 0 0 1-1l1-14z', 'M10 11v5M14 11v5', 1.75)],
  description: [s(R(4, 3, 16, 18, 2)), s('M8 8h8M8 12h8M8 16h5')],
  'description-filled': [m(R(4, 3, 16, 18, 2), 'M8 8h8M8 12h8M8 16h5', 1.75)],
  'developer-tools': [s(WINDOW), s('M7 9.5l2.5 2.5L7 14.5M12 14.5h5')],
  'developer-tools-filled': [m(WINDOW, 'M7 9.5l2.5 2.5L7 14.5M12 14.5h5', 1.75)],
  disconnect: [
    s('M9.5 11.5l3 3-2 2a3 3 0 0 1-4.2 0l-.8-.8a3 3 0 0 1 0-4.2zM5.5 18.5L3 21'),
    s('M14.5 12.5l-3-3 2-2a3 3 0 0 1 4.2 0l.8.8a3 3 0 0 1 0 4.2zM18.5 5.5L21 3'),
  ],
  document: fileWith('M8 13h8M8 17h8M8 9h2'),
  'document-chat': fileWith('M9 12h6a1 1 0 0 1 1 1v3a1 1 0 0 1-1 1h-3l-2 1.8V17H9a1 1 0 0 1-1-1v-3a1 1 0 0 1 1-1z', 1.5),
  documentation: [s('M2 5h6a4 4 0 0 1 4 4v12a3 3 0 0 0-3-3H2zM22 5h-6a4 4 0 0 0-4 4v12a3 3 0 0 1 3-3h7z')],
  'documentation-filled': [f('M2 5h6a4 4 0 0 1 4 4v12a3 3 0 0 0-3-3H2zM22 5h-6a4 4 0 0 0-4 4v12a3 3 0 0 1 3-3h7z')],
  download: [s('M12 3v12M7 10l5 5 5-5'), s('M4 17v2a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-2')],
  droplet: [s('M12 3c3 4 6 7 6 11a6 6 0 0 1-12 0c0-4 3-7 6-11z')],
  edit: [s('M15 4l5 5L9 20H4v-5z'), s('M12.5 6.5l5 5')],
  'edit-2': [s('M16.5 3.5l4 4L8 20H4v-4z'), s('M13 21h8')],
  'edit-2-filled': [f('M16.5 3.5l4 4L8 20H4v-4z'), s('M13 21h8')],
  email: [s(R(2, 5, 20, 14, 2)), s('M2.5 6.5l9.5 7 9.5-7')],
  enter: [s('M20 4v7a3 3 0 0 1-3 3H5M9 10l-4 4 4 4')],
  equal: [s('M5 9h14M5 15h14')],
  'equal-not': [s('M5 9h14M5 15h14M16 5L8 19')],
  exclude: [s(C(9, 12, 6)), s(C(15, 12, 6))],
  expand: [s('M8 7l4-4 4 4M8 17l4 4 4-4M12 3v18')],
  'expand-all': [s('M7 7l5-4 5 4M7 17l5 4 5-4M4 10.5h16M4 13.5h16')],
  export: [s('M14 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h8'), s('M10 12h11M17 8l4 4-4 4')],
  'export-filled': [m('M4 6a2 2 0 0 1 2-2h8v16H6a2 2 0 0 1-2-2z', 'M9 12h5'), s('M14 12h7M17 8l4 4-4 4')],
  'face-happy': [s(C(12, 12, 10)), s('M8 14.5a5 5 0 0 0 8 0M9 9.5h.01M15 9.5h.01')],
  'face-sad': [s(C(12, 12, 10)), s('M8 16.5a5 5 0 0 1 8 0M9 9.5h.01M15 9.5h.01')],
  failure: [s(OCTAGON), s('M9 9l6 6M15 9l-6 6')],
  'failure-filled': [m(OCTAGON, 'M9 9l6 6M15 9l-6 6')],
  'field-boolean': field(FIELD_GLYPHS.boolean),
  'field-boolean-excluded': field(FIELD_GLYPHS.boolean, true),
  'field-currency': field(FIELD_GLYPHS.currency),
  'field-currency-excluded': field(FIELD_GLYPHS.currency, true),
  'field-decimal': field(FIELD_GLYPHS.decimal),
  'field-decimal-excluded': field(FIELD_GLYPHS.decimal, true),
  'field-dictionary': field(FIELD_GLYPHS.dictionary),
  'field-dictionary-excluded': field(FIELD_GLYPHS.dictionary, true),
  'field-dropdown': field(FIELD_GLYPHS.dropdown),
  'field-dropdown-excluded': field(FIELD_GLYPHS.dropdown, true),
  'field-email': field(FIELD_GLYPHS.email),
  'field-email-excluded': field(FIELD_GLYPHS.email, true),
  'field-generic': field(FIELD_GLYPHS.generic),
  'field-generic-excluded': field(FIELD_GLYPHS.generic, true),
  'field-image': field(FIELD_GLYPHS.image),
  'field-image-excluded': field(FIELD_GLYPHS.image, true),
  'field-integer': field(FIELD_GLYPHS.integer),
  'field-integer-excluded': field(FIELD_GLYPHS.integer, true),
  'field-list': field(FIELD_GLYPHS.list),
  'field-list-excluded': field(FIELD_GLYPHS.list, true),
  'field-predefined-variable': field(
    'M9 8a1.5 1.5 0 0 0-1.5 1.5v1L6.5 12l1 1v1.5A1.5 1.5 0 0 0 9 16M15 8a1.5 1.5 0 0 1 1.5 1.5v1l1 1.5-1 1v1.5A1.5 1.5 0 0 1 15 16M11 10.5l2 3M13 10.5l-2 3',
  ),
  'field-table': field(FIELD_GLYPHS.table),
  'field-table-excluded': field(FIELD_GLYPHS.table, true),
  'field-table-extracted': field(FIELD_GLYPHS['table-extracted']),
  'field-table-extracted-excluded': field(FIELD_GLYPHS['table-extracted'], true),
  'field-table-extracted-multisegment': field(FIELD_GLYPHS['table-extracted-multisegment']),
  'field-table-extracted-multisegment-excluded': field(FIELD_GLYPHS['table-extracted-multisegment'], true),
  'field-text-string': field(FIELD_GLYPHS['text-string']),
  'field-text-string-excluded': field(FIELD_GLYPHS['text-string'], true),
  file: [s(FILE), s(FILE_FOLD)],
  'file-edit': [s('M20 11V8l-6-6H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h4'), s(FILE_FOLD), s('M18.5 13.5l2 2L15 21h-2v-2z')],
  'file-filled': [m(FILE, FILE_FOLD, 1.75)],
  filter: [s(FILTER)],
  'filter-2': [s('M4 7h16M7 12h10M10 17h4')],
  'filter-filled': [f(FILTER)],
  'fit-in-screen': [s(CORNERS), s(R(8, 8, 8, 8, 1))],
  flag: [s('M5 21V4'), s('M5 4h12l-2.5 4.5L17 13H5')],
  'flag-filled': [s('M5 21V4'), f('M5 4h12l-2.5 4.5L17 13H5z')],
  flow: [s(`${R(3, 3, 6, 6, 1.5)}${R(15, 15, 6, 6, 1.5)}`), s('M9 6h5a4 4 0 0 1 4 4v5')],
  folder: [s(FOLDER)],
  'folder-filled': [f(FOLDER)],
  'folder-plus': [s(FOLDER), s('M12 10.5v6M9 13.5h6')],
  'forward-delete': [s('M4 7a2 2 0 0 1 2-2h10l6 7-6 7H6a2 2 0 0 1-2-2z'), s('M8.5 9.5l5 5M13.5 9.5l-5 5')],
  'fullscreen-maximize': [s('M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5')],
  'fullscreen-minimize': [s('M9 4v5H4M15 4v5h5M15 20v-5h5M9 20v-5H4')],
  function: [s('M16 4h-1.5a3 3 0 0 0-3 3v10a3 3 0 0 1-3 3H7M8 10h7')],
  'git-commit': [s(C(12, 12, 4)), s('M2 12h6M16 12h6')],
  globe: [s(C(12, 12, 10)), s('M2 12h20M12 2c3 3 4.5 6.5 4.5 10s-1.5 7-4.5 10c-3-3-4.5-6.5-4.5-10S9 5 12 2z')],
  // A neutral four-dot provider mark in the provider's colours.
  google: [
    ['c', C(7.5, 7.5, 3.5), '#4285F4'],
    ['c', C(16.5, 7.5, 3.5), '#EA4335'],
    ['c', C(7.5, 16.5, 3.5), '#34A853'],
    ['c', C(16.5, 16.5, 3.5), '#FBBC05'],
  ],
  grab: [p(`${C(9, 6, 1.6)}${C(15, 6, 1.6)}${C(9, 12, 1.6)}${C(15, 12, 1.6)}${C(9, 18, 1.6)}${C(15, 18, 1.6)}`)],
  grid: [s(`${R(3, 3, 7, 7, 1.5)}${R(14, 3, 7, 7, 1.5)}${R(3, 14, 7, 7, 1.5)}${R(14, 14, 7, 7, 1.5)}`)],
  'grid-filled': [f(`${R(3, 3, 7, 7, 1.5)}${R(14, 3, 7, 7, 1.5)}${R(3, 14, 7, 7, 1.5)}${R(14, 14, 7, 7, 1.5)}`)],
  group: [s(GROUP_HEADS), s('M2.5 20a6.5 6.5 0 0 1 13 0M16 14.2a5 5 0 0 1 6 4.8')],
  'group-filled': [f(GROUP_HEADS), f('M2.5 20a6.5 6.5 0 0 1 13 0z'), s('M16 14.2a5 5 0 0 1 6 4.8')],
  'hard-drive': [s(R(2, 13, 20, 8, 2)), s('M5 13l3-8h8l3 8M6.5 17h.01M10 17h.01')],
  'hard-drive-filled': [m(R(2, 13, 20, 8, 2), 'M6.5 17h.01M10 17h.01', 2.25), s('M5 13l3-8h8l3 8')],
  hash: [s('M10 3L8 21M16 3l-2 18M4 9h17M3 15h17')],
  'header-column': [s(R(3, 3, 18, 18, 2)), p('M5 3h4v18H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z'), s('M9 3v18M3 9h18M3 15h18')],
  'header-row': [s(R(3, 3, 18, 18, 2)), p('M3 5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v4H3z'), s('M3 15h18M9 9v12M15 9v12')],
  help: [s(C(12, 12, 10)), s('M9.2 9a3 3 0 0 1 5.8 1c0 2-3 2.5-3 4M12 17.5h.01')],
  'help-filled': [m(C(12, 12, 10), 'M9.2 9a3 3 0 0 1 5.8 1c0 2-3 2.5-3 4M12 17.5h.01')],
  hexagon: [s('M12 2.5l8.5 5v9L12 21.5l-8.5-5v-9z')],
  hide: [s(EYE), s(C(12, 12, 3)), s(SLASH)],
  'hide-filled': [m(EYE, `${C(12, 12, 3)}${SLASH}`, 4), s(SLASH)],
  history: [s('M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5'), s('M12 7v5l3 2')],
  home: [s('M3 10.5L12 3l9 7.5V20a1 1 0 0 1-1 1h-5v-6H9v6H4a1 1 0 0 1-1-1z')],
  'home-filled': [m(HOME, 'M10 21v-5h4v5', 1.75)],
  'html-file': fileWith('M9.5 12.5L8 14.75l1.5 2.25M14.5 12.5l1.5 2.25-1.5 2.25M12.7 12l-1.4 5.5', 1.5),
  image: [s(R(3, 4, 18, 16, 2)), s(C(9, 9.5, 2)), s('M3 17l5-4.5 3.5 3 4-4.5L21 17')],
  'image-filled': [m(R(3, 4, 18, 16, 2), `${C(9, 9.5, 2)}M3 17l5-4.5 3.5 3 4-4.5L21 17`, 1.75)],
  'in-progress': [s(C(12, 12, 9)), p('M12 6.5a5.5 5.5 0 0 1 0 11z')],
  inbox: [s('M3 13l3-8h12l3 8v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'), s('M3 13h5l1.5 2.5h5L16 13h5')],
  info: [s(C(12, 12, 10)), s('M12 11v6M12 7.5h.01')],
  'info-filled': [m(C(12, 12, 10), 'M12 11v6M12 7.5h.01')],
  'inline-code': [s(R(2, 6, 20, 12, 4)), s('M9 9.5L6.5 12 9 14.5M15 9.5l2.5 2.5-2.5 2.5')],
  // The maker's mark: our own drawing of a disc with two waves.
  quenmarsh: [m(C(12, 12, 10), 'M6.5 10.5c1.8-1.5 3.7-1.5 5.5 0s3.7 1.5 5.5 0M6.5 14.5c1.8-1.5 3.7-1.5 5.5 0s3.7 1.5 5.5 0', 1.75)],
  integer: [s('M5 8.5L7.5 7v10M5 17h5'), s('M13 9.5a2.5 2.5 0 0 1 5 0c0 2.5-5 4.5-5 7.5h5')],
  italic: [s('M10 4h8M6 20h8M14.5 4l-5 16')],
  integration: [s(PUZZLE)],
  'integration-filled': [f(PUZZLE)],
  launch: [s(ROCKET), s(C(12, 9, 1.5)), s(ROCKET_FINS)],
  'launch-filled': [m(ROCKET, C(12, 9, 1.5), 1.75), s(ROCKET_FINS)],
  layout: [s(R(3, 3, 18, 18, 2)), s('M3 9h18M9 9v12')],
  'layout-filled': [m(R(3, 3, 18, 18, 2), 'M3 9h18M9 9v12', 1.75)],
  'layout-left': [s(R(3, 3, 18, 18, 2)), p('M5 3h4v18H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z'), s('M9 3v18')],
  licenses: [s('M19 17a2 2 0 0 0 2-2V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v10a2 2 0 0 0 2 2h7'), s('M7 8h10M7 12h5'), s(C(16, 15, 3)), s('M14.5 17.6V21l1.5-1 1.5 1v-3.4')],
  'licenses-filled': [m(R(3, 3, 18, 14, 2), `M7 8h10M7 12h5${C(16, 15, 3.5)}`, 2.5), f(C(16, 15, 2.2)), s('M14.5 17.6V21l1.5-1 1.5 1v-3.4')],
  'light-bulb': [s(BULB), s('M9.5 19h5M10.5 22h3')],
  'light-bulb-filled': [f(BULB), s('M9.5 19h5M10.5 22h3')],
  link: [s('M10 14a4.5 4.5 0 0 0 6.4 0l3-3a4.5 4.5 0 0 0-6.4-6.4l-1 1M14 10a4.5 4.5 0 0 0-6.4 0l-3 3a4.5 4.5 0 0 0 6.4 6.4l1-1')],
  list: [s('M8 6h13M8 12h13M8 18h13M3.5 6h.01M3.5 12h.01M3.5 18h.01')],
  lock: [s(LOCK_BODY), s('M8 11V7a4 4 0 0 1 8 0v4')],
  'lock-filled': [m(LOCK_BODY, 'M12 15v2'), s('M8 11V7a4 4 0 0 1 8 0v4')],
  'log-in': [s('M14 3h4a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2h-4'), s('M3 12h12M11 8l4 4-4 4')],
  'log-out': [s('M10 21H6a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h4'), s('M9 12h12M17 8l4 4-4 4')],
  'log-out-04': [s(R(3, 3, 10, 18, 1.5)), s('M10 12h.01'), s('M16 12h6M19 9l3 3-3 3')],
  logs: [s(R(3, 3, 18, 18, 2)), s('M7 8h.01M10 8h7M7 12h.01M10 12h7M7 16h.01M10 16h4')],
  mail: [s('M3 9l9-6 9 6v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'), s('M3 9l9 6 9-6')],
  markdown: [s(R(2, 6, 20, 12, 2)), s('M6 15V9l2.5 3L11 9v6M17 9v6M14.5 12.5L17 15l2.5-2.5')],
  'md-file': fileWith('M8 18v-5l2 2 2-2v5M15.5 13v5M14 16.5l1.5 1.5 1.5-1.5', 1.5),
  memory: [s(R(2, 7, 20, 10, 1.5)), s('M6 17v3M10 17v3M14 17v3M18 17v3M7 10.5v3M12 10.5v3M17 10.5v3')],
  menu: [s('M4 6h16M4 12h16M4 18h16')],
  'message-check': [s(ROUND_BUBBLE), s('M8.5 12l2.5 2.5 4.5-4.5')],
  'message-circle': [s(ROUND_BUBBLE)],
  'message-dot': [s('M14 4H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h2v4l5-4h7a2 2 0 0 0 2-2v-5'), p(C(19, 5, 2.75))],
  'message-dots-circle': [s(ROUND_BUBBLE), s('M8 12h.01M12 12h.01M16 12h.01')],
  merge: [s(`${C(6, 5, 2)}${C(6, 19, 2)}${C(18, 14, 2)}`), s('M6 7v10M6 7c0 4 4 7 10 7')],
  metrics: [s('M3 17l6-6 4 4 8-8'), s('M15 7h6v6')],
  'metrics-down': [s('M3 7l6 6 4-4 8 8'), s('M15 17h6v-6')],
  minus: [s('M5 12h14')],
  'minus-checkbox': [m(R(3, 3, 18, 18, 3), 'M8 12h8')],
  'minus-circle': [s(C(12, 12, 10)), s('M8 12h8')],
  'minus-circle-filled': [m(C(12, 12, 10), 'M8 12h8')],
  model: [s(`${C(12, 4.5, 2)}${C(4.5, 18.5, 2)}${C(19.5, 18.5, 2)}${C(12, 13, 2.5)}`), s('M12 6.5v4M10 14.5l-3.9 2.7M14 14.5l3.9 2.7')],
  moon: [s(MOON)],
  'moon-filled': [f(MOON)],
  move: [s('M12 3v18M3 12h18M9 6l3-3 3 3M9 18l3 3 3-3M6 9l-3 3 3 3M18 9l3 3-3 3')],
  octagon: [s(OCTAGON)],
  open: [s('M14 4h6v6M20 4l-8 8'), s('M18 14v4a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h4')],
  option: [s('M3 6h5l8 12h5M14 6h7')],
  'ordered-list': [s('M10 6h11M10 12h11M10 18h11'), s('M3.5 4.5L5 3.5v5M3.5 11a1.25 1.25 0 0 1 2.5 0c0 1.2-2.5 2-2.5 3.5H6M3.5 16.5h2.5l-1.5 1.5a1.3 1.3 0 1 1-1 2.2', 1.5)],
  output: [s('M5 7l5 5-5 5M12 17h7')],
  overflow: [p(`${C(5, 12, 1.75)}${C(12, 12, 1.75)}${C(19, 12, 1.75)}`)],
  'overflow-2': [p(`${C(12, 5, 1.75)}${C(12, 12, 1.75)}${C(12, 19, 1.75)}`)],
  'page-down': [s('M12 4v11M7 10l5 5 5-5M5 20h14')],
  'page-up': [s('M12 20V9M7 14l5-5 5 5M5 4h14')],
  parameters: [s(SLIDERS), s(KNOBS)],
  'parameters-filled': [s(SLIDERS), f(KNOBS)],
  pause: [s('M8 5v14M16 5v14')],
  'pause-circle': [s(C(12, 12, 10)), s('M10 9v6M14 9v6')],
  'pause-circle-filled': [m(C(12, 12, 10), 'M10 9v6M14 9v6')],
  'pause-square': [s(R(3, 3, 18, 18, 3)), s('M10 9v6M14 9v6')],
  pdf: [s(R(3, 3, 18, 18, 3)), s('M7 16V8h2.5a2 2 0 0 1 0 4H7M13 8v8h1a3 3 0 0 0 3-3v-2a3 3 0 0 0-3-3z', 1.75)],
  'pdf-file': fileWith('M8.5 18v-5H10a1.5 1.5 0 0 1 0 3H8.5M13.5 18v-5H16M13.5 15.5h2', 1.5),
  'powerpoint-file': fileWith(`${R(8, 12, 8, 5.5, 1)}M12 17.5v1.5`, 1.5),
  'word-file': fileWith('M8.5 12.5l1.2 5 2.3-4 2.3 4 1.2-5', 1.5),
  'work-session': [s(MONITOR), s(MONITOR_STAND), s('M10 7.5v5l4-2.5z')],
  workflow: [s(`${R(3, 3, 6, 6, 1.5)}${R(15, 3, 6, 6, 1.5)}${R(9, 15, 6, 6, 1.5)}`), s('M6 9v1.5A1.5 1.5 0 0 0 7.5 12h9a1.5 1.5 0 0 0 1.5-1.5V9M12 12v3')],
  'wrap-lines': [s('M4 6h16M4 12h13a3 3 0 0 1 0 6h-4M15 16l-2 2 2 2M4 18h5')],
  pentagon: [s('M12 2.5l9.5 7-3.6 11.5H6.1L2.5 9.5z')],
  percent: [s('M19 5L5 19'), s(`${C(7, 7, 2.5)}${C(17, 17, 2.5)}`)],
  pin: [s('M9 3h6l-1 6 4 4v2H6v-2l4-4z'), s('M12 15v6')],
  performance: [s('M3.5 17a9 9 0 1 1 17 0'), s('M12 15l4-5'), p(C(12, 15, 1.75))],
  'performance-down': [s('M3.5 17a9 9 0 1 1 17 0'), s('M12 15l-5-3'), p(C(12, 15, 1.75))],
  pipeline: [s(`${C(4.5, 12, 2.5)}${C(12, 12, 2.5)}${C(19.5, 12, 2.5)}`), s('M7 12h2.5M14.5 12H17')],
  'picture-in-picture': [s(R(2, 4, 20, 16, 2)), f(R(12, 12, 6, 4, 0.5))],
  play: [s('M7 4.5v15L19 12z')],
  'play-square': [s(R(3, 3, 18, 18, 3)), s('M10 8.5v7l5.5-3.5z')],
  plus: [s('M12 5v14M5 12h14')],
  'plus-circle': [s(C(12, 12, 10)), s('M12 8v8M8 12h8')],
  'plus-circle-filled': [m(C(12, 12, 10), 'M12 8v8M8 12h8')],
  prediction: [s(CRYSTAL_BALL), s('M7 21h10l-1.5-3.5M8.5 17.5L7 21'), s(sparkle(10.5, 9, 2.5), 1.5)],
  'prediction-filled': [m(CRYSTAL_BALL, sparkle(10.5, 9, 2.5), 1.5), s('M7 21h10l-1.5-3.5M8.5 17.5L7 21')],
  record: [s(C(12, 12, 9)), p(C(12, 12, 4.5))],
  'record-filled': [m(C(12, 12, 9), C(12, 12, 5), 1.5)],
  'record-split': [s(RECORD_SPLIT), s('M12 5v14'), p(`${C(7, 12, 2.5)}${C(17, 12, 2.5)}`)],
  recording: [p(C(5, 12, 2.5)), s('M10 9v6M13.5 6v12M17 9v6M20.5 11v2')],
  redo: [s('M20 8H9.5a5.5 5.5 0 0 0 0 11H14M16 4l4 4-4 4')],
  refresh: [s('M20 12a8 8 0 1 1-2.3-5.7L20 8.5M20 3.5v5h-5')],
  'remove-scope': [s(CORNERS), s('M8 12h8')],
  rerun: [s('M4 12a8 8 0 1 0 2.3-5.7L4 8.5M4 3.5v5h5'), s('M10.5 9v6l4.5-3z')],
  reset: [s('M4 12a8 8 0 1 0 2.3-5.7L4 8.5M4 3.5v5h5')],
  'rich-text-formatting': [s('M3 19L8.5 5l5.5 14M5.2 14h6.6'), s(`${C(18, 16, 3)}M21 13v6`)],
  robot: [s(R(4, 8, 16, 12, 3)), s('M12 4v4M9 13v1.5M15 13v1.5M2 13v3M22 13v3'), p(C(12, 3.5, 1.5))],
  run: [s('M9 5v14l10-7z'), s('M3 8.5h3M2 12h4M3 15.5h3')],
  'run-circle': [s(C(12, 12, 10)), s('M10 8.5v7l5.5-3.5z')],
  'run-circle-filled': [m(C(12, 12, 10), 'M10 8.5v7l5.5-3.5z', 1.75)],
  'run-filled': [f('M9 5v14l10-7z'), s('M3 8.5h3M2 12h4M3 15.5h3')],
  sandbox: [s('M3 14h18v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z'), s('M6 14c1.5-3 4.5-5 6-5s4.5 2 6 5M17 9l2-5')],
  'screen-share': [s(MONITOR), s(MONITOR_STAND), s('M12 13.5v-6M9.5 10L12 7.5l2.5 2.5')],
  'screen-share-off': [s(MONITOR), s(MONITOR_STAND), s(SLASH)],
  search: [s(MAGNIFIER), s('M16 16l5 5')],
  'select-area': [s(CORNERS), s('M10 3h4M10 21h4M3 10v4M21 10v4')],
  'select-area-filled': [s(CORNERS), s('M10 3h4M10 21h4M3 10v4M21 10v4'), f(R(8, 8, 8, 8, 1))],
  'select-text': [s(R(3, 8, 18, 8, 1.5)), s('M12 5v14M10 5h4M10 19h4')],
  'select-text-filled': [m(R(3, 8, 18, 8, 1.5), 'M12 8v8', 2.5), s('M12 5v3M12 16v3M10 5h4M10 19h4')],
  send: [s(PLANE), s('M21 3L10 14')],
  'send-filled': [m(PLANE, 'M21 3L10 14', 1.5)],
  server: [s(`${R(3, 3, 18, 7, 2)}${R(3, 14, 18, 7, 2)}`), s('M7 6.5h.01M7 17.5h.01')],
  settings: [s(GEAR), s(C(12, 12, 3))],
  'settings-filled': [p(`${GEAR}${C(12, 12, 3)}`, true), s(GEAR)],
  share: [s(`${C(18, 5, 3)}${C(6, 12, 3)}${C(18, 19, 3)}`), s('M8.6 10.5l6.8-4M8.6 13.5l6.8 4')],
  shield: [s('M12 2.5l8 3v6c0 5-3.5 8.5-8 10-4.5-1.5-8-5-8-10v-6z')],
  shift: [s('M12 3l8.5 9H16v8H8v-8H3.5z')],
  sidebar: [s(R(3, 3, 18, 18, 2)), s('M9 3v18M5.5 7h1M5.5 10h1')],
  'slash-divider': [s('M16 3L8 21')],
  'slash-circle': [s(C(12, 12, 10)), s('M5 5l14 14')],
  sort: [s('M7 4v16M3.5 16.5L7 20l3.5-3.5M17 20V4M13.5 7.5L17 4l3.5 3.5')],
  space: [s(R(3, 3, 18, 18, 4)), s(C(12, 12, 3.5))],
  'space-filled': [m(R(3, 3, 18, 18, 4), C(12, 12, 3.5))],
  square: [s(R(4, 4, 16, 16, 2))],
  signal: [s('M4 20v-3M9 20v-7M14 20V9M19 20V4')],
  star: [s(STAR)],
  'star-filled': [f(STAR)],
  stop: [s(R(5, 5, 14, 14, 2))],
  'stop-circle': [s(C(12, 12, 10)), f(R(9.5, 9.5, 5, 5, 0.5))],
  'stop-filled': [f(R(5, 5, 14, 14, 2))],
  strikethrough: [s('M4 12h16'), s('M16.5 6.5A4.5 3.5 0 0 0 12 4.5c-2.5 0-4.5 1.3-4.5 3.3 0 1 .4 1.7 1.2 2.2M8 17a4.5 3 0 0 0 4.5 2.5c2.5 0 4.5-1.3 4.5-3.5 0-.6-.2-1.2-.5-1.5')],
  subspace: [s(R(3, 3, 18, 18, 4)), s(R(8, 8, 8, 8, 2))],
  'subspace-filled': [m(R(3, 3, 18, 18, 4), R(8, 8, 8, 8, 2))],
  summary: [s('M4 6h16M4 11h10M4 16h8'), s(sparkle(18, 16, 4))],
  'summary-filled': [s('M4 6h16M4 11h10M4 16h8'), f(sparkle(18, 16, 4))],
  sun: [s(C(12, 12, 4)), s(SUN_RAYS)],
  'sun-filled': [f(C(12, 12, 4)), s(SUN_RAYS)],
  switch: [s('M4 8h14M14 4l4 4-4 4M20 16H6M10 12l-4 4 4 4')],
  tab: [s('M4 12h14M14 8l4 4-4 4M20 6v12')],
  table: [s(R(3, 3, 18, 18, 2)), s('M3 9h18M3 15h18M9 3v18M15 3v18')],
  'table-extracted': [s(TABLE_SMALL), s('M14 14l7 7M21 15.5V21h-5.5')],
  'table-extracted-multisegment': [s(`${R(3, 3, 11, 7, 1.5)}${R(3, 14, 11, 7, 1.5)}`), s('M8.5 3v7M8.5 14v7M17 12h4.5M19 9.5l2.5 2.5-2.5 2.5')],
  'table-segment-create-new': [s(TABLE_SMALL), s('M18 14v7M14.5 17.5h7')],
  tag: [s(TAG), s(C(8, 8, 1.5))],
  'tag-filled': [m(TAG, C(8, 8, 1.5), 1.75)],
  target: [s(`${C(12, 12, 9)}${C(12, 12, 5)}`), p(C(12, 12, 1.75))],
  'text-file': fileWith('M8 13h8M8 17h5'),
  'text-string': [s('M4 6h10M9 6v13'), s('M15 11h6M18 8v9a2 2 0 0 0 2 2')],
  threads: [s('M8 8V5a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2v7a2 2 0 0 1-2 2h-2'), s('M4 8h10a2 2 0 0 1 2 2v6a2 2 0 0 1-2 2H9l-4 3v-3H4a2 2 0 0 1-2-2v-6a2 2 0 0 1 2-2z')],
  'thumbs-down': [s(THUMB_DOWN_CUFF), s(THUMB_DOWN_HAND)],
  'thumbs-down-filled': [f(THUMB_DOWN_CUFF), f(THUMB_DOWN_HAND)],
  'thumbs-up': [s(THUMB_UP_CUFF), s(THUMB_UP_HAND)],
  'thumbs-up-filled': [f(THUMB_UP_CUFF), f(THUMB_UP_HAND)],
  tokens: [s(C(9, 9, 6)), s('M15.5 9.5a6 6 0 1 1-6 6')],
  'tokens-filled': [f(C(9, 9, 6)), s('M15.5 9.5a6 6 0 1 1-6 6')],
  undo: [s('M4 8h10.5a5.5 5.5 0 0 1 0 11H10M8 4L4 8l4 4')],
  unlock: [s(LOCK_BODY), s('M8 11V7a4 4 0 0 1 7.7-1.5')],
  'unordered-list': [s('M10 6h11M10 12h11M10 18h11'), p(`${C(4.5, 6, 1.5)}${C(4.5, 12, 1.5)}${C(4.5, 18, 1.5)}`)],
  'unwrap-lines': [s('M4 6h10M4 12h17M18 9l3 3-3 3M4 18h10')],
  update: [s('M20 11a8 8 0 0 0-14.5-4.5L4 8M4 4v4h4'), s('M4 13a8 8 0 0 0 14.5 4.5L20 16M20 20v-4h-4')],
  upload: [s('M12 15V3M7 8l5-5 5 5'), s('M4 17v2a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-2')],
  user: [s(USER_HEAD), s(USER_BODY)],
  'user-add': [s(C(10, 8, 4)), s('M2.5 21a7.5 7.5 0 0 1 12.5-5.6M19 14v6M16 17h6')],
  'user-check': [s(C(10, 8, 4)), s('M2.5 21a7.5 7.5 0 0 1 11.5-6.3M15.5 18l2 2 4-4')],
  'user-check-01': [s(R(2, 2, 20, 20, 10)), s(C(12, 9.5, 3)), s('M6.5 18.5a6.5 6.5 0 0 1 8-2'), s('M15 17.5l1.5 1.5 3-3')],
  'user-filled': [f(USER_HEAD), f('M4 21a8 8 0 0 1 16 0z')],
  'user-remove': [s(C(10, 8, 4)), s('M2.5 21a7.5 7.5 0 0 1 12.5-5.6M16 17h6')],
  version: [s(R(3, 5, 18, 14, 3)), s('M7.5 9l2.5 6 2.5-6M16 9v6')],
  'version-filled': [m(R(3, 5, 18, 14, 3), 'M7.5 9l2.5 6 2.5-6M16 9v6', 1.75)],
  'video-recorder': [s(CAMERA)],
  'video-recorder-off': [s(CAMERA), s(SLASH)],
  view: [s(EYE), s(C(12, 12, 3))],
  'view-filled': [m(EYE, C(12, 12, 3.5), 1.75)],
  warning: [s(WARNING), s('M12 10v4M12 17h.01')],
  'warning-filled': [m(WARNING, 'M12 10v4M12 17h.01')],
  webhook: [s(`${C(12, 6, 2.5)}${C(5.5, 17, 2.5)}${C(18.5, 17, 2.5)}`), s('M10.8 8.2L7 14.8M13.2 8.2L17 14.8M8 17h8')],
  wifi: [s('M2 8.5a15 15 0 0 1 20 0M5 12a10 10 0 0 1 14 0M8.5 15.5a5 5 0 0 1 7 0M12 19h.01')],
  'wifi-off': [s('M2 8.5a15 15 0 0 1 20 0M5 12a10 10 0 0 1 14 0M8.5 15.5a5 5 0 0 1 7 0M12 19h.01'), s(SLASH)],
  x: [s('M6 6l12 12M18 6L6 18')],
  'x-circle': [s(C(12, 12, 10)), s('M9 9l6 6M15 9l-6 6')],
  'x-circle-filled': [m(C(12, 12, 10), 'M9 9l6 6M15 9l-6 6')],
  'zoom-in': [s(MAGNIFIER), s('M16 16l5 5M11 8v6M8 11h6')],
  'zoom-in-filled': [m(MAGNIFIER, 'M11 8v6M8 11h6'), s('M16 16l5 5')],
  zap: [s('M13 2L4 14h7l-1 8 9-12h-7z')],
  'zoom-out': [s(MAGNIFIER), s('M16 16l5 5M8 11h6')],
  'zoom-out-filled': [p(`${C(11, 11, 8)}M7.5 10h7v2h-7z`, true), s('M16.5 16.5l4.5 4.5')],
} satisfies Record<string, IconFragment>;

export type IconName = keyof typeof IconContent;
