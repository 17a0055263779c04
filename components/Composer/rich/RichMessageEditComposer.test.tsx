import { act, fireEvent, render, screen } from '@testing-library/react';
import React, { createRef } from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import type { EditWriterInput } from '@/lib/composer';
import { EMessageType, type Message } from '@/lib/messages';
import { lightTheme } from '@/lib/theme';

import { RichMessageEditComposer, type RichMessageEditComposerHandle } from './RichMessageEditComposer';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

const message = (text: string, files: string[] = []): Message => ({
  id: 'm1',
  role: 'user',
  timestamp: '2026-12-27T00:00:00Z',
  content: [
    { type: EMessageType.Text, text },
    ...files.map((path) => ({ type: EMessageType.File, storagePath: path, fileName: path.split('/').pop() })),
  ],
});

function mount(msg: Message, props: Partial<React.ComponentProps<typeof RichMessageEditComposer>> = {}) {
  const writes: EditWriterInput[] = [];
  const onClose = jest.fn();
  const ref = createRef<RichMessageEditComposerHandle>();
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <RichMessageEditComposer
          ref={ref}
          message={msg}
          roomId="r1"
          storeId="room:r1"
          requestKey="k1"
          onClose={onClose}
          writeEdit={async (input) => {
            writes.push(input);
          }}
          {...props}
        />
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  return { writes, onClose, ref };
}

const caption = 'This message uses formatting that requires Markdown editing.';

describe('RichMessageEditComposer', () => {
  it('edits a message the editor can hold in the rich editor', () => {
    mount(message('**hi**'));
    expect(screen.getByTestId('rich-message-input')).toBeTruthy();
    expect(screen.queryByText(caption)).toBeNull();
  });

  it('edits formatting the editor cannot hold as Markdown, with the caption', () => {
    mount(message('| a |\n|--|\n| 1 |'));
    expect(screen.getByText(caption)).toBeTruthy();
    expect(screen.getByPlaceholderText('Edit Markdown')).toBeTruthy();
    expect(screen.queryByTestId('rich-message-input')).toBeNull();
  });

  it('unchanged text and attachments close without writing', () => {
    const { writes, onClose } = mount(message('same', ['Uploads/a.txt']));
    fireEvent.click(screen.getByTestId('rich-edit-save'));
    expect(onClose).toHaveBeenCalled();
    expect(writes).toHaveLength(0);
  });

  it('a changed text is written with the kept attachments and the editor closes', () => {
    const { writes, onClose } = mount(message('| a |\n|--|\n| 1 |', ['Uploads/a.txt']));
    fireEvent.change(screen.getByPlaceholderText('Edit Markdown'), { target: { value: 'new text ' } });
    fireEvent.click(screen.getByTestId('rich-edit-save'));
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatchObject({ roomId: 'r1', storeId: 'room:r1', text: 'new text' });
    expect([...writes[0].attachments!.keys()]).toEqual(['/Uploads/a.txt']);
    expect(onClose).toHaveBeenCalled();
  });

  it('a new attachment alone counts as a change', () => {
    const { writes, ref } = mount(message('same'));
    act(() => ref.current!.addAttachments([{ path: 'Uploads/.attachments/u/b.png' }]));
    fireEvent.click(screen.getByTestId('rich-edit-save'));
    expect([...writes[0].attachments!.keys()]).toEqual(['/Uploads/.attachments/u/b.png']);
  });

  it.each([
    ['empty text without attachments', ''],
    ['markdown over 64000 characters', 'x'.repeat(64001)],
  ])('%s shows "Failed to edit message" and stays open', (_name, value) => {
    const { writes, onClose } = mount(message('| a |\n|--|\n| 1 |'), { preferPlain: true });
    fireEvent.change(screen.getByPlaceholderText('Edit Markdown'), { target: { value } });
    fireEvent.click(screen.getByTestId('rich-edit-save'));
    expect(screen.getByText('Failed to edit message')).toBeTruthy();
    expect(writes).toHaveLength(0);
    expect(onClose).not.toHaveBeenCalled();
  });
});
