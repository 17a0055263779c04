import { Extension, Node, mergeAttributes, type AnyExtension } from '@tiptap/core';
import { Blockquote } from '@tiptap/extension-blockquote';
import { Bold } from '@tiptap/extension-bold';
import { Code } from '@tiptap/extension-code';
import { CodeBlock } from '@tiptap/extension-code-block';
import { Italic } from '@tiptap/extension-italic';
import { BulletList, OrderedList, TaskItem, TaskList } from '@tiptap/extension-list';
import { Strike } from '@tiptap/extension-strike';
import { Placeholder } from '@tiptap/extensions';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { StarterKit } from '@tiptap/starter-kit';
import { parse, type HTMLElement as ParsedElement } from 'node-html-parser';

import { countRichPlainLength, getAllowedRichTextHref, richEditAllowed } from '@/lib/composer';

import { CustomEmojiNode, type CustomEmojiSource } from './customEmoji';
import { FORMATTING_COMMANDS, LINK_SHORTCUT } from './formatting';
import { docToRichBlocks } from './serialize';

// The rich editor's schema: only what the stored markdown can say, with the composer's own shortcuts.

/** A mention chip: an inline atom carrying the stored mention's parts. */
export const MentionNode = Node.create({
  name: 'mention',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: false,
  addAttributes() {
    return {
      trigger: { default: '@', parseHTML: (el) => el.getAttribute('data-mention-trigger') ?? '@' },
      kind: { default: 'user', parseHTML: (el) => el.getAttribute('data-mention-kind') ?? 'user' },
      id: { default: '', parseHTML: (el) => el.getAttribute('data-mention-id') ?? '' },
      label: {
        default: '',
        parseHTML: (el) => {
          const trigger = el.getAttribute('data-mention-trigger') ?? '';
          const text = el.getAttribute('text') ?? el.textContent ?? '';
          return text.startsWith(trigger) ? text.slice(trigger.length) : text;
        },
      },
    };
  },
  parseHTML() {
    return [{ tag: 'mention' }];
  },
  renderHTML({ node }) {
    const { trigger, kind, id, label } = node.attrs as Record<string, string>;
    // The editor's own mention element: a copy pasted back (here or in another composer) stays a mention.
    return [
      'mention',
      mergeAttributes({
        text: `${trigger}${label}`,
        indicator: trigger,
        'data-mention-trigger': trigger,
        'data-mention-kind': kind,
        'data-mention-id': id,
        class: 'corvessa-mention',
      }),
      `${trigger}${label}`,
    ];
  },
  renderText({ node }) {
    return `${node.attrs.trigger}${node.attrs.label}`;
  },
});

/** The nine formatting shortcuts and Link, in place of the editor's own defaults. */
function composerShortcuts(onLink: () => void): AnyExtension {
  return Extension.create({
    name: 'composerShortcuts',
    priority: 1000,
    addKeyboardShortcuts() {
      const map: Record<string, () => boolean> = {};
      for (const command of FORMATTING_COMMANDS) map[command.keys] = () => command.run(this.editor);
      map[LINK_SHORTCUT] = () => {
        onLink();
        return true;
      };
      return map;
    },
  });
}

export interface LimitHooks {
  limit: number;
  onRefused(): void;
}

/** Refuses an edit that passes the plain-text limit and also makes the text longer. */
function lengthLimit(hooks: LimitHooks): AnyExtension {
  return Extension.create({
    name: 'composerLengthLimit',
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('composerLengthLimit'),
          filterTransaction: (tr, state) => {
            if (!tr.docChanged) return true;
            const before = countRichPlainLength(docToRichBlocks(state.doc));
            const after = countRichPlainLength(docToRichBlocks(tr.doc));
            if (richEditAllowed(before, after, hooks.limit)) return true;
            hooks.onRefused();
            return false;
          },
        }),
      ];
    },
  });
}

const FORMATTING_EXTENSIONS: AnyExtension[] = [Bold, Italic, Strike, Code, CodeBlock, Blockquote, BulletList, OrderedList];

const noShortcuts = { addKeyboardShortcuts: () => ({}) };

export function composerExtensions(options: { onLink(): void; limit: LimitHooks; placeholder?: string; customEmoji?: CustomEmojiSource }): AnyExtension[] {
  return [
    StarterKit.configure({
      horizontalRule: false,
      underline: false,
      trailingNode: false,
      bold: false,
      italic: false,
      strike: false,
      code: false,
      codeBlock: false,
      blockquote: false,
      bulletList: false,
      orderedList: false,
      link: {
        openOnClick: false,
        autolink: false,
        linkOnPaste: false,
        HTMLAttributes: { rel: 'noopener noreferrer nofollow', target: null },
        isAllowedUri: (url: string) => getAllowedRichTextHref(url) !== null,
      },
    }),
    ...FORMATTING_EXTENSIONS.map((ext) => ext.extend(noShortcuts)),
    TaskList.extend(noShortcuts),
    TaskItem.configure({ nested: false }),
    MentionNode,
    ...(options.customEmoji ? [CustomEmojiNode.configure({ source: options.customEmoji })] : []),
    Placeholder.configure({ placeholder: options.placeholder ?? '' }),
    composerShortcuts(options.onLink),
    lengthLimit(options.limit),
  ];
}


/** The editor HTML of the markdown conversion, in the form the schema parses. */
export function editorHtmlToSchemaHtml(html: string): string {
  const root = parse(html, { lowerCaseTagName: true });
  for (const list of root.querySelectorAll('ul[data-type="checkbox"]')) {
    list.setAttribute('data-type', 'taskList');
    for (const item of list.childNodes as ParsedElement[]) {
      if (!item.rawTagName || item.rawTagName.toLowerCase() !== 'li') continue;
      item.setAttribute('data-type', 'taskItem');
      item.setAttribute('data-checked', item.hasAttribute('checked') ? 'true' : 'false');
      item.removeAttribute('checked');
      // Task items hold paragraphs.
      if (!item.querySelector('p')) item.set_content(`<p>${item.innerHTML}</p>`);
    }
  }
  for (const block of root.querySelectorAll('codeblock')) {
    const lines = block.childNodes.map((c) => c.textContent);
    const escaped = lines.join('\n').replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
    block.replaceWith(parse(`<pre><code>${escaped}</code></pre>`));
  }
  return root.toString();
}
