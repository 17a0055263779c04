import { INPUT_LINE_HEIGHT, MIN_HEIGHT } from '@/lib/composer';
import { FONT_FAMILY, px, type Theme } from '@/lib/theme';

// The plain field is a contenteditable element outside React Native's styling: a small style sheet from the theme,
// laid out as the text field it replaces (same font, line height, padding and heights).
export function plainEditorCss(theme: Theme, maxHeight: number): string {
  const c = theme.color;
  return `
.corvessa-plain-editor .ProseMirror {
  outline: none;
  white-space: pre-wrap;
  word-break: break-word;
  min-height: ${MIN_HEIGHT}px;
  max-height: ${maxHeight}px;
  overflow-y: auto;
  padding: ${(MIN_HEIGHT - INPUT_LINE_HEIGHT) / 2}px 0;
  box-sizing: border-box;
  font-family: ${FONT_FAMILY.sans};
  font-size: ${px(theme.fontSize.small)}px;
  line-height: ${INPUT_LINE_HEIGHT}px;
  color: ${theme.text};
}
.corvessa-plain-editor .ProseMirror p { margin: 0; }
.corvessa-plain-editor .ProseMirror .corvessa-mention { color: ${c.blue[60]}; background: ${c.blue[5]}; border-radius: 4px; padding: 0 2px; }
.corvessa-plain-editor .ProseMirror p.is-editor-empty:first-child::before {
  content: attr(data-placeholder);
  color: ${theme.secondary};
  float: left;
  height: 0;
  pointer-events: none;
}
`;
}
