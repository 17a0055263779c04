// The composer's fixed numbers: lengths, attachment counts and the field's heights.

/** Longest markdown the plain field holds, in UTF-16 units. */
export const MAX_LENGTH = 64000;
/** Longest plain text the rich editor holds, counted by `countRichPlainLength`. */
export const RICH_TEXT_MAX_LENGTH = 60000;
export const MAX_MESSAGE_ATTACHMENT_COUNT = 1000;

export const MIN_HEIGHT = 36;
export const MAX_HEIGHT = 132;
export const INPUT_LINE_HEIGHT = 20;
export const MAX_HEIGHT_REACHED_TOLERANCE = 1;
export const FULLSCREEN_TOGGLE_SPACE = 40;
export const FULLSCREEN_INPUT_VERTICAL_OFFSET = 200;

export const ATTACHMENT_TILE_HEIGHT = 52;
export const ATTACHMENT_FILE_TILE_WIDTH = 200;

// The composer starts from Auto and adaptive thinking.
export { DEFAULT_MODEL, DEFAULT_REASONING_EFFORT } from '@/lib/models';
