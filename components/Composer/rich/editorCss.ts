import type { Theme } from '@/lib/theme';

// The editor is a contenteditable element outside React Native's styling, so it gets a small style sheet built
// from the theme.
export function editorCss(theme: Theme, minHeight: number, maxHeight: number): string {
  const c = theme.color;
  return `
.corvessa-rich-editor .ProseMirror {
  outline: none;
  white-space: pre-wrap;
  word-break: break-word;
  min-height: ${minHeight}px;
  max-height: ${maxHeight}px;
  overflow-y: auto;
  padding: 8px 0;
  box-sizing: border-box;
  font-family: ${theme.fontFamily?.normal ?? 'inherit'}, sans-serif;
  font-size: 14px;
  line-height: 20px;
  color: ${theme.text};
}
.corvessa-rich-editor .ProseMirror p { margin: 0; }
.corvessa-rich-editor .ProseMirror h1, .corvessa-rich-editor .ProseMirror h2, .corvessa-rich-editor .ProseMirror h3,
.corvessa-rich-editor .ProseMirror h4, .corvessa-rich-editor .ProseMirror h5, .corvessa-rich-editor .ProseMirror h6 { margin: 4px 0; font-size: 16px; line-height: 22px; }
.corvessa-rich-editor .ProseMirror ul, .corvessa-rich-editor .ProseMirror ol { margin: 0; padding-left: 22px; }
.corvessa-rich-editor .ProseMirror ul[data-type="taskList"] { list-style: none; padding-left: 4px; }
.corvessa-rich-editor .ProseMirror ul[data-type="taskList"] li { display: flex; gap: 6px; align-items: flex-start; }
.corvessa-rich-editor .ProseMirror ul[data-type="taskList"] li > label { margin-top: 2px; }
.corvessa-rich-editor .ProseMirror ul[data-type="taskList"] li > div { flex: 1; }
.corvessa-rich-editor .ProseMirror blockquote { margin: 0; padding-left: 10px; border-left: 3px solid ${c.gray[20]}; color: ${c.gray[70]}; }
.corvessa-rich-editor .ProseMirror code { font-family: monospace; font-size: 13px; background: ${c.gray[5]}; border-radius: 4px; padding: 0 3px; }
.corvessa-rich-editor .ProseMirror pre { margin: 2px 0; padding: 6px 8px; background: ${c.gray[5]}; border-radius: 6px; font-family: monospace; font-size: 13px; }
.corvessa-rich-editor .ProseMirror pre code { background: none; padding: 0; }
.corvessa-rich-editor .ProseMirror a { color: ${c.blue[60]}; text-decoration: underline; }
.corvessa-rich-editor .ProseMirror .corvessa-mention { color: ${c.blue[60]}; background: ${c.blue[5]}; border-radius: 4px; padding: 0 2px; }
.corvessa-rich-editor .ProseMirror p.is-editor-empty:first-child::before {
  content: attr(data-placeholder);
  color: ${c.gray[50]};
  float: left;
  height: 0;
  pointer-events: none;
}
`;
}
