import { Node } from '@tiptap/core';
import type { Node as PMNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';

import { findShortcodes } from '@/lib/composer';

// Custom workspace emoji in the rich editor: a known shortcode typed or pasted outside code becomes an inline
// image; one that leaves the catalogue or ends up in code turns back into its text. The stored markdown always
// holds the shortcode.

export interface CustomEmojiSource {
  /** Shortcode (":name:") -> absolute image address. */
  images(): ReadonlyMap<string, string>;
  /** Shortcodes in the text that the catalogue lacks (it may be loaded again). */
  onUnknown?(shortcodes: string[]): void;
}

export const customEmojiPluginKey = new PluginKey('customEmoji');

export const customEmojiKey = (shortcode: string, uri: string) => `${shortcode}\u0000${uri}`;

/** The text a custom emoji node stands for. */
export const emojiSourceText = (node: PMNode) => String(node.attrs.shortcode ?? '');

// Failed images are reported once per shortcode and address.
const reportedFailures = new Set<string>();

function reportFailure(shortcode: string, uri: string): void {
  const key = customEmojiKey(shortcode, uri);
  if (reportedFailures.has(key)) return;
  reportedFailures.add(key);
  console.warn(`Custom emoji image failed to load: ${shortcode}`);
}

function inCode(state: EditorState, parent: PMNode, from: number, to: number): boolean {
  if (parent.type.spec.code) return true;
  const code = state.schema.marks.code;
  return !!code && state.doc.rangeHasMark(from, to, code);
}

/** The transaction that brings the document in line with the catalogue, or null when it already is. */
export function syncCustomEmoji(state: EditorState, source: CustomEmojiSource): Transaction | null {
  const images = source.images();
  const type = state.schema.nodes.customEmoji;
  if (!type) return null;
  const changes: { from: number; to: number; node: PMNode }[] = [];
  const unknown = new Set<string>();
  state.doc.descendants((block, blockPos) => {
    if (!block.isTextblock) return true;
    // The block's text with every leaf as one character: offsets are positions.
    let text = '';
    block.forEach((child) => {
      text += child.isText ? (child.text ?? '') : '\ufffc';
    });
    const start = blockPos + 1;
    block.forEach((child, offset) => {
      if (child.type !== type) return;
      const shortcode = emojiSourceText(child);
      const from = start + offset;
      if (!images.has(shortcode) || inCode(state, block, from, from + 1)) {
        changes.push({ from, to: from + 1, node: state.schema.text(shortcode, child.marks) });
      }
    });
    for (const match of findShortcodes(text)) {
      const from = start + match.index;
      const to = from + match.shortcode.length;
      if (inCode(state, block, from, to)) continue;
      const uri = images.get(match.shortcode);
      if (!uri) {
        unknown.add(match.shortcode);
        continue;
      }
      const marks = state.doc.resolve(from + 1).marks();
      changes.push({ from, to, node: type.create({ shortcode: match.shortcode, uri }, null, marks) });
    }
    return false;
  });
  if (unknown.size) source.onUnknown?.([...unknown]);
  if (changes.length === 0) return null;
  const tr = state.tr;
  for (const change of changes.sort((a, b) => b.from - a.from)) tr.replaceWith(change.from, change.to, change.node);
  return tr.setMeta(customEmojiPluginKey, 'sync').setMeta('addToHistory', false);
}

// A shortcode is at most 66 characters: a change further than that from any colon or emoji node cannot make,
// break or glue one, so typing in a long text does not scan all of it.
const SHORTCODE_REACH = 66;

function touchesShortcode(tr: Transaction): boolean {
  const doc = tr.doc;
  let near = false;
  tr.mapping.maps.forEach((map, index) => {
    if (near) return;
    const rest = tr.mapping.slice(index + 1);
    map.forEach((_a, _b, start, end) => {
      if (near) return;
      const from = Math.max(0, rest.map(start, -1) - SHORTCODE_REACH);
      const to = Math.min(doc.content.size, rest.map(end, 1) + SHORTCODE_REACH);
      // A removed range counts too: deleting a character may join a colon to its shortcode.
      if (from >= to) return;
      doc.nodesBetween(from, to, (node, pos) => {
        if (near) return false;
        if (node.type.name === 'customEmoji') near = true;
        else if (node.isText) {
          const text = node.text ?? '';
          near = text.slice(Math.max(0, from - pos), Math.max(0, to - pos)).includes(':');
        }
        return !near;
      });
    });
  });
  return near;
}

const NO_EMOJI: CustomEmojiSource = { images: () => new Map() };

/** The custom emoji node; configure it with the workspace's catalogue (`CustomEmojiNode.configure({ source })`). */
export const CustomEmojiNode = Node.create<{ source: CustomEmojiSource }>({
    name: 'customEmoji',
    group: 'inline',
    inline: true,
    atom: true,
    selectable: false,
    addOptions() {
      return { source: NO_EMOJI };
    },
    addAttributes() {
      return {
        shortcode: { default: '', parseHTML: (el) => el.getAttribute('data-shortcode') ?? el.getAttribute('alt') ?? '' },
        uri: { default: '', parseHTML: (el) => el.getAttribute('src') ?? '' },
      };
    },
    parseHTML() {
      return [{ tag: 'img[data-shortcode]' }];
    },
    renderHTML({ node }) {
      const shortcode = emojiSourceText(node);
      return ['img', { src: String(node.attrs.uri ?? ''), alt: shortcode, title: shortcode, 'data-shortcode': shortcode, class: 'corvessa-custom-emoji', draggable: 'false' }];
    },
    renderText({ node }) {
      return emojiSourceText(node);
    },
    addNodeView() {
      return ({ node }) => {
        const shortcode = emojiSourceText(node);
        const uri = String(node.attrs.uri ?? '');
        const dom = document.createElement('span');
        dom.className = 'corvessa-custom-emoji';
        dom.setAttribute('data-shortcode', shortcode);
        const img = document.createElement('img');
        img.src = uri;
        img.alt = shortcode;
        img.title = shortcode;
        img.draggable = false;
        img.style.height = '1.25em';
        img.style.width = 'auto';
        img.style.verticalAlign = '-0.25em';
        // A broken image shows its shortcode.
        img.addEventListener('error', () => {
          reportFailure(shortcode, uri);
          dom.textContent = shortcode;
        });
        dom.appendChild(img);
        return { dom, ignoreMutation: () => true };
      };
    },
    addProseMirrorPlugins() {
      const { source } = this.options;
      let composing = false;
      return [
        new Plugin({
          key: customEmojiPluginKey,
          appendTransaction: (transactions, _old, state) => {
            if (composing) return null;
            const relevant = transactions.some((tr) => (tr.docChanged && tr.getMeta(customEmojiPluginKey) !== 'sync' && touchesShortcode(tr)) || tr.getMeta(customEmojiPluginKey) === 'recheck');
            return relevant ? syncCustomEmoji(state, source) : null;
          },
          props: {
            handleDOMEvents: {
              compositionstart: () => {
                composing = true;
                return false;
              },
              compositionend: (view) => {
                composing = false;
                // Checked once the input method has put its text in.
                setTimeout(() => {
                  if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(customEmojiPluginKey, 'recheck'));
                }, 0);
                return false;
              },
            },
          },
        }),
      ];
    },
});

/** The catalogue changed: bring the editor's emoji in line with it. */
export function recheckCustomEmoji(view: { state: EditorState; dispatch(tr: Transaction): void; isDestroyed?: boolean }): void {
  if (view.isDestroyed) return;
  view.dispatch(view.state.tr.setMeta(customEmojiPluginKey, 'recheck'));
}
