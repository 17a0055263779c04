import { Editor } from '@tiptap/core';

import { editorHtmlToSchemaHtml, composerExtensions } from './extensions';
import { customEmojiKey, recheckCustomEmoji, type CustomEmojiSource } from './customEmoji';
import { snapshotOf } from './RichMessageInput';

import { EDITOR_CONVERSION, markdownToHtml } from '@/lib/composer';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

function editorWith(markdown: string, images: Map<string, string>) {
  const unknown: string[][] = [];
  const source: CustomEmojiSource = { images: () => images, onUnknown: (codes) => unknown.push(codes) };
  const editor = new Editor({
    extensions: composerExtensions({ onLink: () => {}, limit: { limit: 60000, onRefused: () => {} }, customEmoji: source }),
    content: editorHtmlToSchemaHtml(markdownToHtml(markdown, EDITOR_CONVERSION)),
  });
  recheckCustomEmoji(editor.view);
  return { editor, unknown };
}

const emojiNodes = (editor: Editor) => {
  const found: { shortcode: string; uri: string }[] = [];
  editor.state.doc.descendants((node) => {
    if (node.type.name === 'customEmoji') found.push({ shortcode: node.attrs.shortcode, uri: node.attrs.uri });
  });
  return found;
};

describe('custom emoji in the rich editor', () => {
  const images = new Map([[':party:', 'https://api.test/e/party.png']]);

  it('shows known shortcodes outside code as images and keeps the shortcode in the markdown', () => {
    const { editor, unknown } = editorWith('hi :party: and `:party:` and :nope:', images);
    expect(emojiNodes(editor)).toEqual([{ shortcode: ':party:', uri: 'https://api.test/e/party.png' }]);
    expect(unknown).toEqual([[':nope:']]);
    const img = editor.view.dom.querySelector('img');
    expect(img?.getAttribute('alt')).toBe(':party:');
    expect(snapshotOf(editor)).toEqual({ ok: true, markdown: 'hi :party: and `:party:` and :nope:' });
    editor.destroy();
  });

  it('turns a typed shortcode into an image, and back into text when it leaves the catalogue', () => {
    const catalogue = new Map(images);
    const { editor } = editorWith('', catalogue);
    editor.commands.insertContent('say :party');
    expect(emojiNodes(editor)).toEqual([]);
    editor.commands.insertContent(':');
    expect(emojiNodes(editor)).toHaveLength(1);
    catalogue.delete(':party:');
    recheckCustomEmoji(editor.view);
    expect(emojiNodes(editor)).toEqual([]);
    expect(editor.state.doc.textContent).toBe('say :party:');
    editor.destroy();
  });

  it('leaves shortcodes in a code block as text and removes a node as one character', () => {
    const { editor } = editorWith('```\n:party:\n```\n\nx :party:', images);
    expect(emojiNodes(editor)).toHaveLength(1);
    editor.commands.focus('end');
    editor.commands.deleteRange({ from: editor.state.doc.content.size - 2, to: editor.state.doc.content.size - 1 });
    expect(emojiNodes(editor)).toEqual([]);
    expect(editor.state.doc.lastChild?.textContent).toBe('x ');
    expect(editor.state.doc.firstChild?.textContent).toBe(':party:');
    editor.destroy();
  });

  it('keys failures by shortcode and address', () => {
    expect(customEmojiKey(':a:', 'u1')).not.toBe(customEmojiKey(':a:', 'u2'));
  });
});
