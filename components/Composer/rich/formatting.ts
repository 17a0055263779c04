import type { Editor } from '@tiptap/core';

import type { IconName } from '@/components/kit/icons';

import { t } from '@/lib/i18n';
import { isMacOS } from '@/lib/platform';

// The rich editor's formatting commands: one row each, shared by the shortcuts, the toolbar and the tooltips.

export type FormattingCommandName =
  | 'bold'
  | 'italic'
  | 'strikethrough'
  | 'inline-code'
  | 'ordered-list'
  | 'unordered-list'
  | 'checkbox-list'
  | 'blockquote'
  | 'code-block';

export type FormattingStateKey =
  | 'bold'
  | 'italic'
  | 'strikeThrough'
  | 'inlineCode'
  | 'orderedList'
  | 'unorderedList'
  | 'checkboxList'
  | 'blockQuote'
  | 'codeBlock';

export interface FormattingCommand {
  name: FormattingCommandName;
  stateKey: FormattingStateKey;
  /** The editor's key binding ("Mod" is Cmd on macOS, Ctrl elsewhere). */
  keys: string;
  mac: string;
  other: string;
  icon: IconName;
  label(): string;
  run(editor: Editor): boolean;
  isActive(editor: Editor): boolean;
}

const chain = (editor: Editor) => editor.chain().focus();

export const FORMATTING_COMMANDS: readonly FormattingCommand[] = [
  {
    name: 'bold',
    icon: 'bold',
    stateKey: 'bold',
    keys: 'Mod-b',
    mac: '⌘B',
    other: 'Ctrl+B',
    label: () => t('components.richMessageInput.bold', 'Bold'),
    run: (e) => chain(e).toggleBold().run(),
    isActive: (e) => e.isActive('bold'),
  },
  {
    name: 'italic',
    icon: 'italic',
    stateKey: 'italic',
    keys: 'Mod-i',
    mac: '⌘I',
    other: 'Ctrl+I',
    label: () => t('components.richMessageInput.italic', 'Italic'),
    run: (e) => chain(e).toggleItalic().run(),
    isActive: (e) => e.isActive('italic'),
  },
  {
    name: 'strikethrough',
    icon: 'strikethrough',
    stateKey: 'strikeThrough',
    keys: 'Mod-Shift-x',
    mac: '⇧⌘X',
    other: 'Ctrl+Shift+X',
    label: () => t('components.richMessageInput.strikethrough', 'Strikethrough'),
    run: (e) => chain(e).toggleStrike().run(),
    isActive: (e) => e.isActive('strike'),
  },
  {
    name: 'inline-code',
    icon: 'inline-code',
    stateKey: 'inlineCode',
    keys: 'Mod-Shift-c',
    mac: '⇧⌘C',
    other: 'Ctrl+Shift+C',
    label: () => t('components.richMessageInput.inlineCode', 'Inline code'),
    run: (e) => chain(e).toggleCode().run(),
    isActive: (e) => e.isActive('code'),
  },
  {
    name: 'ordered-list',
    icon: 'ordered-list',
    stateKey: 'orderedList',
    keys: 'Mod-Shift-7',
    mac: '⇧⌘7',
    other: 'Ctrl+Shift+7',
    label: () => t('components.richMessageInput.orderedList', 'Numbered list'),
    run: (e) => chain(e).toggleOrderedList().run(),
    isActive: (e) => e.isActive('orderedList'),
  },
  {
    name: 'unordered-list',
    icon: 'unordered-list',
    stateKey: 'unorderedList',
    keys: 'Mod-Shift-8',
    mac: '⇧⌘8',
    other: 'Ctrl+Shift+8',
    label: () => t('components.richMessageInput.unorderedList', 'Bulleted list'),
    run: (e) => chain(e).toggleBulletList().run(),
    isActive: (e) => e.isActive('bulletList'),
  },
  {
    name: 'checkbox-list',
    icon: 'checkbox-list',
    stateKey: 'checkboxList',
    keys: 'Mod-Shift-9',
    mac: '⇧⌘9',
    other: 'Ctrl+Shift+9',
    label: () => t('components.richMessageInput.checkboxList', 'Checklist'),
    run: (e) => chain(e).toggleTaskList().run(),
    isActive: (e) => e.isActive('taskList'),
  },
  {
    name: 'blockquote',
    icon: 'blockquote',
    stateKey: 'blockQuote',
    keys: 'Mod-Alt-Shift-b',
    mac: '⌥⇧⌘B',
    other: 'Ctrl+Alt+Shift+B',
    label: () => t('components.richMessageInput.blockquote', 'Quote'),
    run: (e) => chain(e).toggleBlockquote().run(),
    isActive: (e) => e.isActive('blockquote'),
  },
  {
    name: 'code-block',
    icon: 'code-block',
    stateKey: 'codeBlock',
    keys: 'Mod-Alt-Shift-c',
    mac: '⌥⇧⌘C',
    other: 'Ctrl+Alt+Shift+C',
    label: () => t('components.richMessageInput.codeBlock', 'Code block'),
    run: (e) => chain(e).toggleCodeBlock().run(),
    isActive: (e) => e.isActive('codeBlock'),
  },
];

export const LINK_SHORTCUT = 'Mod-Shift-u';

export function linkShortcutLabel(): string {
  return isMacOS() ? '⇧⌘U' : 'Ctrl+Shift+U';
}

export function shortcutLabel(command: FormattingCommand): string {
  return isMacOS() ? command.mac : command.other;
}

export type FormattingState = Record<FormattingStateKey, boolean> & { link: boolean };

export function formattingState(editor: Editor): FormattingState {
  const state = { link: editor.isActive('link') } as FormattingState;
  for (const command of FORMATTING_COMMANDS) state[command.stateKey] = command.isActive(editor);
  return state;
}
