import React from 'react';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { MAX_LENGTH, MAX_MESSAGE_ATTACHMENT_COUNT, RichComposerPreferenceStore, setComposerNotifier, type ComposerAttachment, type ComposerToast } from '@/lib/composer';
import { DraftsStore, UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { AttachmentStrip } from './AttachmentStrip';
import { packRows, visibleRowRange } from './attachmentTiles';
import { MessageInput } from './MessageInput';
import { MessageInputContextProvider, useMessageInputContext, type MessageInputContextValue } from './MessageInputContext';
import { fieldEditor, fieldText, replaceFieldText, typeInField } from './plain/fieldDriver';
import { PlainMessageField } from './PlainMessageField';

jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));

// The composer reads the room's meta (who may be added after a send) through the query cache.
const queries = new QueryClient({ defaultOptions: { queries: { retry: false, enabled: false } } });

const wrap = (node: React.ReactNode) => (
  <QueryClientProvider client={queries}>
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>{node}</NativeThemeProvider>
    </ThemeProvider>
  </QueryClientProvider>
);

const toasts: ComposerToast[] = [];
beforeAll(() => {
  UserStore.setItem({ id: 'user-1', name: 'Alex' });
  RichComposerPreferenceStore.set('plain');
  setComposerNotifier({ toast: (toast) => toasts.push(toast), alert: (title, message) => toasts.push({ type: 'error', title, message }) });
});
afterAll(() => setComposerNotifier(null));
beforeEach(() => {
  toasts.length = 0;
  // Each test starts without the drafts an earlier one left in the room.
  DraftsStore.removeItem();
});

describe('the composer context', () => {
  it('throws outside its provider', () => {
    const Probe = () => {
      useMessageInputContext();
      return null;
    };
    jest.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow('useMessageInputContext must be used within a MessageInputContextProvider');
    (console.error as jest.Mock).mockRestore();
  });

  it('keeps the first 1000 attachments and says so once when more are set', () => {
    let context!: MessageInputContextValue;
    const Probe = () => {
      context = useMessageInputContext();
      return null;
    };
    render(
      <MessageInputContextProvider draftScope="room-1">
        <Probe />
      </MessageInputContextProvider>,
    );
    const many = new Map<string, ComposerAttachment>();
    for (let i = 0; i <= MAX_MESSAGE_ATTACHMENT_COUNT; i += 1) many.set(`/f${i}`, { path: `/f${i}`, fileName: `f${i}`, kind: 'file' });
    act(() => context.setAttachments(many));
    expect(context.attachments.size).toBe(MAX_MESSAGE_ATTACHMENT_COUNT);
    expect(context.attachments.has('/f1000')).toBe(false);
    expect(toasts).toEqual([expect.objectContaining({ type: 'error', title: 'Too Many Attachments', message: 'You can attach up to 1000 files to a message.' })]);
  });
});

describe('the plain field', () => {
  function Field({ initial = '', placeholder = 'Send a message' }: { initial?: string; placeholder?: string }) {
    const [value, setValue] = React.useState(initial);
    return wrap(<PlainMessageField value={value} onChangeText={setValue} placeholder={placeholder} />);
  }
  const field = () => screen.getByTestId('composer-input');
  const at = (pos: 'end') => (pos === 'end' ? fieldEditor(field()).commands.focus('end') : null);

  it.each([
    ['typing within the limit', 'a'.repeat(10), () => typeInField(field(), 'b'.repeat(MAX_LENGTH - 10)), MAX_LENGTH],
    ['typing past the limit is cut at it', 'a'.repeat(MAX_LENGTH - 5), () => typeInField(field(), 'b'.repeat(10)), MAX_LENGTH],
    ['any other change growing past the limit is refused', 'a'.repeat(MAX_LENGTH), () => fieldEditor(field()).commands.insertContent('b'), MAX_LENGTH],
    ['shrinking a text already past it', 'a'.repeat(MAX_LENGTH + 5), () => fieldEditor(field()).commands.deleteRange({ from: 1, to: 4 }), MAX_LENGTH + 2],
  ])('%s', (_what, initial, edit, kept) => {
    render(<Field initial={initial} />);
    act(() => {
      at('end');
      edit();
    });
    expect(fieldText(field()).length).toBe(kept);
  });

  it('shows stored mentions as chips, keeps their stored form, and turns carriage returns into line feeds', () => {
    render(<Field initial="hi {@}[Alice](u1) and {#}[general](c1)" />);
    const chips = field().querySelectorAll('mention');
    expect([...chips].map((chip) => [chip.textContent, chip.getAttribute('data-mention-id')])).toEqual([
      ['@Alice', 'u1'],
      ['#general', 'c1'],
    ]);
    act(() => {
      at('end');
      typeInField(field(), '!\r\nnext\rlast');
    });
    expect(fieldText(field())).toBe('hi {@}[Alice](u1) and {#}[general](c1)!\nnext\nlast');
  });

  it('shows a known shortcode as its image, keeps the shortcode in the text, and asks again for unknown ones', () => {
    const onUnknown = jest.fn();
    const emojis = new Map([[':ok:', 'https://api.test/emoji/ok.png']]);
    function EmojiField() {
      const [value, setValue] = React.useState('');
      return wrap(<PlainMessageField value={value} onChangeText={setValue} customEmojis={emojis} onUnknownShortcodes={onUnknown} />);
    }
    render(<EmojiField />);
    act(() => {
      at('end');
      typeInField(field(), 'ship it :ok: or :nope:');
    });
    const images = field().querySelectorAll('img');
    expect([...images].map((img) => [img.getAttribute('src'), img.getAttribute('alt')])).toEqual([['https://api.test/emoji/ok.png', ':ok:']]);
    expect(fieldText(field())).toBe('ship it :ok: or :nope:');
    expect(onUnknown).toHaveBeenCalledWith([':nope:']);
  });

  it('keeps its text and its undo history when the placeholder changes', () => {
    const { rerender } = render(<Field initial="kept" />);
    act(() => {
      at('end');
      typeInField(field(), ' more');
    });
    rerender(<Field initial="kept" placeholder="Reply in thread" />);
    expect(field().getAttribute('aria-label')).toBe('Reply in thread');
    expect(fieldText(field())).toBe('kept more');
    act(() => void fireEvent.keyDown(field(), { key: 'z', ctrlKey: true }));
    expect(fieldText(field())).toBe('kept');
  });

  it('undoes and redoes with Mod+Z, Mod+Shift+Z and Mod+Y', () => {
    render(<Field initial="draft" />);
    act(() => {
      at('end');
      typeInField(field(), ' one');
    });
    expect(fieldText(field())).toBe('draft one');
    act(() => void fireEvent.keyDown(field(), { key: 'z', ctrlKey: true }));
    expect(fieldText(field())).toBe('draft');
    act(() => void fireEvent.keyDown(field(), { key: 'z', ctrlKey: true, shiftKey: true }));
    expect(fieldText(field())).toBe('draft one');
    act(() => void fireEvent.keyDown(field(), { key: 'z', ctrlKey: true }));
    act(() => void fireEvent.keyDown(field(), { key: 'y', ctrlKey: true }));
    expect(fieldText(field())).toBe('draft one');
  });
});

describe('the focus a field takes as it opens', () => {
  // The field focuses a moment after it mounts; what the user opened meanwhile keeps the focus.
  const holders: [string, () => HTMLElement | null][] = [
    ['nothing', () => null],
    ['a button the user clicked', () => Object.assign(document.createElement('button'), { textContent: 'Home' })],
    ['an item of an open menu', () => {
      const menu = document.createElement('div');
      menu.setAttribute('role', 'menu');
      const item = document.createElement('div');
      item.setAttribute('role', 'menuitem');
      item.tabIndex = -1;
      menu.appendChild(item);
      document.body.appendChild(menu);
      return item;
    }],
    ['another text field', () => document.createElement('input')],
  ];
  it.each([
    ['when-free', 'nothing', true],
    ['when-free', 'a button the user clicked', true],
    ['when-free', 'an item of an open menu', false],
    ['when-free', 'another text field', false],
    [true, 'an item of an open menu', true],
    [false, 'nothing', false],
  ] as const)('%s, with %s focused meanwhile: takes the focus %s', async (autoFocus, holderName, takes) => {
    const holder = holders.find(([name]) => name === holderName)![1]();
    if (holder && !holder.isConnected) document.body.appendChild(holder);
    render(wrap(<PlainMessageField value="draft" onChangeText={() => {}} autoFocus={autoFocus} />));
    holder?.focus();
    const field = screen.getByTestId('composer-input');
    // Two frames: the editor's own timer, then the frame the focus waits for.
    await act(() => new Promise<void>((resolve) => setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(() => resolve())), 0)));
    expect(field.contains(document.activeElement)).toBe(takes);
    if (takes) expect(fieldEditor(field).state.selection.from).toBe(fieldEditor(field).state.doc.content.size - 1);
    holder?.closest('[role="menu"]')?.remove();
    holder?.remove();
  });
});

describe('the composer keyboard', () => {
  function mount() {
    const handleSendMessage = jest.fn(() => ({ admitted: true as const, composerDisposition: 'reset' as const }));
    render(
      wrap(
        <MessageInputContextProvider draftScope="room-1" allowRichText>
          <MessageInput roomId="room-1" isConnected handleSendMessage={handleSendMessage} placeholder="Send a message" />
        </MessageInputContextProvider>,
      ),
    );
    const field = screen.getByTestId('composer-input');
    act(() => replaceFieldText(field, 'hello'));
    return { field, handleSendMessage };
  }

  it.each([
    ['Enter while an input method composes', { key: 'Enter', isComposing: true }, 'hello'],
    ['the input method key code 229', { key: 'Enter', keyCode: 229 }, 'hello'],
    ['Shift+Enter', { key: 'Enter', shiftKey: true }, 'hello\n'],
  ])('%s never sends', async (_what, init, kept) => {
    const { field, handleSendMessage } = mount();
    await act(async () => {
      fireEvent.keyDown(field, init);
    });
    expect(handleSendMessage).not.toHaveBeenCalled();
    expect(fieldText(field)).toBe(kept);
  });

  it('Enter sends the trimmed text and clears the field', async () => {
    const { field, handleSendMessage } = mount();
    act(() => replaceFieldText(field, '  hello there  '));
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Enter' });
    });
    expect(handleSendMessage).toHaveBeenCalledWith(expect.objectContaining({ type: 'send_message', message: 'hello there', enableConnectors: true, filePaths: [] }));
    expect(fieldText(field)).toBe('');
  });

  it('refuses a send while the gateway is not connected', async () => {
    const handleSendMessage = jest.fn();
    render(
      wrap(
        <MessageInputContextProvider draftScope="room-2">
          <MessageInput roomId="room-2" isConnected={false} handleSendMessage={handleSendMessage} />
        </MessageInputContextProvider>,
      ),
    );
    const field = screen.getByTestId('composer-input');
    act(() => replaceFieldText(field, 'hello'));
    await act(async () => {
      fireEvent.keyDown(field, { key: 'Enter' });
    });
    expect(handleSendMessage).not.toHaveBeenCalled();
    expect(screen.getByTestId('message-input').getAttribute('data-send-refusal')).toBe('disconnected');
  });
});

describe('the attachment strip', () => {
  const file = (name: string, extra: Partial<ComposerAttachment> = {}): ComposerAttachment => ({ path: `/Uploads/${name}`, fileName: name, kind: 'file', ...extra });

  it('draws file tiles with their type, states, and removes one or all', () => {
    const onRemove = jest.fn();
    const onClear = jest.fn();
    render(
      wrap(
        <AttachmentStrip
          attachments={[file('plan.pdf'), file('README'), file('up.txt', { uploadStatus: 'uploading' }), file('bad.txt', { uploadStatus: 'error' }), { path: '/docs', fileName: 'docs', kind: 'folder' }]}
          onRemove={onRemove}
          onClear={onClear}
        />,
      ),
    );
    for (const label of ['PDF', 'File', 'Folder']) expect(screen.getByText(label)).toBeTruthy();
    expect(screen.getByText('Uploading 1 file...')).toBeTruthy();
    expect(screen.getAllByTestId('attachment-uploading')).toHaveLength(1);
    expect(screen.getAllByTestId('attachment-failed')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Remove plan.pdf' }));
    expect(onRemove).toHaveBeenCalledWith('/Uploads/plan.pdf');
    fireEvent.click(screen.getByRole('button', { name: 'Clear all' }));
    expect(onClear).toHaveBeenCalled();
  });

  it.each([
    // widths: media 52, files 200, gap 8
    ['everything on one row when it fits', [52, 52, 200], 320, [[52, 52, 200]]],
    ['a row breaks before the tile that overflows', [200, 200, 52], 420, [[200, 200], [52]]],
    ['a tile wider than the row gets a row of its own', [200, 52], 100, [[200], [52]]],
  ])('packs rows: %s', (_what, widths, width, rows) => {
    expect(packRows(widths, (w) => w, width)).toEqual(rows);
  });

  it('draws only the rows near the visible ones', () => {
    // rows 52 high with 8 between: a 292 px area shows five of a hundred
    expect(visibleRowRange(0, 292, 100)).toEqual([0, 6]);
    expect(visibleRowRange(600, 292, 100)).toEqual([9, 16]);
    expect(visibleRowRange(5940, 292, 100)).toEqual([98, 100]);
  });
});

describe('the input mode', () => {
  afterEach(() => RichComposerPreferenceStore.set('plain'));

  function mountWith(text: string) {
    let context!: MessageInputContextValue;
    const Probe = () => {
      context = useMessageInputContext();
      return null;
    };
    render(
      wrap(
        <MessageInputContextProvider draftScope="room-3" allowRichText>
          <Probe />
          <MessageInput roomId="room-3" isConnected handleSendMessage={jest.fn()} />
        </MessageInputContextProvider>,
      ),
    );
    act(() => context.setMessage(text));
    return () => context;
  }

  it('keeps the plain field for text only Markdown can hold, until the text changes', () => {
    RichComposerPreferenceStore.set('plain');
    const context = mountWith('- outer\n  - nested');
    act(() => RichComposerPreferenceStore.set('rich'));
    // Nested lists seed as source: the plain field stays, and the switch to rich is refused.
    expect(screen.getByTestId('composer-input')).toBeTruthy();
    expect(screen.queryByTestId('composer-rich-input')).toBeNull();
    expect(screen.getByRole('button', { name: 'Edit as rich text' }).getAttribute('aria-disabled')).toBe('true');
    act(() => context().setMessage('plain words'));
    expect(screen.queryByTestId('composer-input')).toBeNull();
    expect(screen.getByTestId('composer-rich-input')).toBeTruthy();
  });

  it('switches to Markdown and back, storing the preference', () => {
    RichComposerPreferenceStore.set('rich');
    mountWith('');
    expect(screen.getByTestId('composer-rich-input')).toBeTruthy();
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: 'Edit as Markdown' }));
    });
    expect(screen.getByTestId('composer-input')).toBeTruthy();
    expect(RichComposerPreferenceStore.get()).toBe('plain');
    act(() => {
      fireEvent.click(screen.getByRole('button', { name: 'Edit as rich text' }));
    });
    expect(screen.getByTestId('composer-rich-input')).toBeTruthy();
    expect(RichComposerPreferenceStore.get()).toBe('rich');
  });
});
