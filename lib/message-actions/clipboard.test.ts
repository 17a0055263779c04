import { copyRichText, copyString } from './clipboard';

// The async clipboard where the page is secure and it agrees; the hidden field otherwise.

interface Setup {
  secure: boolean;
  writeText?: 'ok' | 'refuses';
  write?: 'ok' | 'refuses';
  clipboardItem: boolean;
  execCommand: boolean;
}

function install(setup: Setup) {
  const calls: string[] = [];
  const field: string[] = [];
  Object.defineProperty(window, 'isSecureContext', { value: setup.secure, configurable: true });
  const clipboard: Partial<Clipboard> = {};
  if (setup.writeText) clipboard.writeText = jest.fn(async (text: string) => (setup.writeText === 'ok' ? void calls.push(`writeText:${text}`) : Promise.reject(new Error('denied'))));
  if (setup.write) {
    clipboard.write = jest.fn(async (items: ClipboardItems) => {
      if (setup.write !== 'ok') throw new Error('denied');
      calls.push(`write:${Object.keys((items[0] as unknown as { parts: Record<string, Blob> }).parts).join('+')}`);
    });
  }
  Object.defineProperty(navigator, 'clipboard', { value: clipboard, configurable: true });
  (globalThis as { ClipboardItem?: unknown }).ClipboardItem = setup.clipboardItem
    ? class {
        constructor(public parts: Record<string, Blob>) {}
      }
    : undefined;
  document.execCommand = jest.fn(() => {
    const active = document.activeElement as HTMLTextAreaElement | null;
    field.push(active?.value ?? '');
    return setup.execCommand;
  });
  return { calls, field };
}

afterEach(() => {
  delete (globalThis as { ClipboardItem?: unknown }).ClipboardItem;
});

describe('copyString', () => {
  it.each<[string, Setup, { calls: string[]; field: string[]; rejects?: boolean }]>([
    ['a secure page writes through the clipboard', { secure: true, writeText: 'ok', clipboardItem: true, execCommand: true }, { calls: ['writeText:hello'], field: [] }],
    ['a refusal falls back to the hidden field', { secure: true, writeText: 'refuses', clipboardItem: true, execCommand: true }, { calls: [], field: ['hello'] }],
    ['a page that is not secure uses the hidden field', { secure: false, writeText: 'ok', clipboardItem: true, execCommand: true }, { calls: [], field: ['hello'] }],
    ['both refused: the copy fails', { secure: false, clipboardItem: false, execCommand: false }, { calls: [], field: ['hello'], rejects: true }],
  ])('%s', async (_name, setup, expected) => {
    const seen = install(setup);
    const copying = copyString('hello');
    if (expected.rejects) await expect(copying).rejects.toThrow();
    else await copying;
    expect(seen.calls).toEqual(expected.calls);
    expect(seen.field).toEqual(expected.field);
    // The hidden field never stays in the page.
    expect(document.querySelectorAll('textarea')).toHaveLength(0);
  });
});

describe('copyRichText', () => {
  it.each<[string, Setup, string[], string[]]>([
    ['HTML and text together where the clipboard takes them', { secure: true, write: 'ok', writeText: 'ok', clipboardItem: true, execCommand: true }, ['write:text/html+text/plain'], []],
    ['no ClipboardItem: plain text only', { secure: true, write: 'ok', writeText: 'ok', clipboardItem: false, execCommand: true }, ['writeText:plain'], []],
    ['a refused rich write: plain text only', { secure: true, write: 'refuses', writeText: 'ok', clipboardItem: true, execCommand: true }, ['writeText:plain'], []],
    ['outside a secure page: plain text through the hidden field', { secure: false, write: 'ok', writeText: 'ok', clipboardItem: true, execCommand: true }, [], ['plain']],
  ])('%s', async (_name, setup, calls, field) => {
    const seen = install(setup);
    await copyRichText({ html: '<p><strong>rich</strong></p>', plainText: 'plain' });
    expect(seen.calls).toEqual(calls);
    expect(seen.field).toEqual(field);
  });
});
