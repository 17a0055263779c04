import React from 'react';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';

import { CodeBlock } from './CodeBlock';
import { CodeExpandProvider } from './codeExpand';
import { Markdown } from './Markdown';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('@/components/overlays', () => ({ confirmExternalLink: jest.fn() }));
const mockOpenUserProfile = jest.fn();
let mockProfileMounted = true;
jest.mock('@/components/Layout/UserProfileProvider', () => ({ useOptionalUserProfile: () => (mockProfileMounted ? { openUserProfile: mockOpenUserProfile } : null) }));
// The lazy chunks are not under test here: formulas and diagrams stay as their source.
// marked ships as an ES module, which jest does not transform; its UMD build is the same code.
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));
jest.mock('katex', () => ({ renderToString: () => '<span class="katex">math</span>' }));
jest.mock('mermaid', () => ({ default: { initialize: jest.fn(), render: jest.fn(() => new Promise(() => undefined)) } }));

describe('Markdown', () => {
  it('draws raw HTML as text and allowed links as pressable ones', () => {
    const onLinkPress = jest.fn(() => true);
    const { container } = render(<Markdown content={'<b>x</b> <x-tag onclick="y">z</x-tag> [ok](https://a.com) [bad](javascript:alert(1))'} onLinkPress={onLinkPress} />);
    expect(container.querySelector('[onclick]')).toBeNull();
    expect(container.textContent).toContain('<x-tag onclick="y">z</x-tag>');
    expect(screen.getAllByRole('link')).toHaveLength(1);
    fireEvent.click(screen.getByRole('link'));
    expect(onLinkPress).toHaveBeenCalledWith('https://a.com');
    expect(screen.getByText('bad')).toBeTruthy();
  });

  it('numbers citations and draws them as links', () => {
    const content = 'Fact [A](https://a.com/x?__qm_citation=1) and [B](https://a.com/x?__qm_citation=1).';
    render(<Markdown content={content} />);
    expect(screen.getAllByRole('link').map((l) => l.textContent)).toEqual(['[1]', '[1]']);
  });

  it('reports task list presses with the item index', () => {
    const onTask = jest.fn();
    render(<Markdown content={'- [ ] one\n- [x] two'} onTaskListItemPress={onTask} />);
    const boxes = screen.getAllByRole('checkbox');
    fireEvent.click(boxes[1]);
    expect(onTask).toHaveBeenCalledWith(1, false);
  });

  it('without images draws an image as a plain link, and a preview as one line', () => {
    const { container } = render(<Markdown content={'![pic](https://a.com/p.png)'} withoutImages />);
    expect(container.querySelector('img')).toBeNull();
    expect(screen.getByRole('link').textContent).toBe('pic');
    const preview = render(<Markdown content={'# Title\n\nfirst\n\nsecond'} singleLinePreview />);
    expect(preview.container.textContent).toBe('Title first second');
  });

  it('draws code with a language header and the wrap toggle only for short lines', () => {
    render(<Markdown content={'```py\nprint(1)\n```\n\n```\n' + 'x'.repeat(501) + '\n```'} />);
    expect(screen.getByText('py')).toBeTruthy();
    expect(screen.getByText('code')).toBeTruthy();
    expect(screen.getAllByText('Wrap')).toHaveLength(1);
    expect(screen.getAllByText('Copy')).toHaveLength(2);
  });
});

describe('mention presses', () => {
  beforeEach(() => {
    mockOpenUserProfile.mockClear();
    mockProfileMounted = true;
  });

  it.each([
    ['a user mention opens the profile in this room', '{@}[Priya Nair](user-7)', { userId: 'user-7', roomId: 'room-1', name: 'Priya Nair' }],
    ['a file mention opens no profile', '{+}[plan.pdf](files/plan.pdf)', undefined],
  ])('%s', (_, content, expected) => {
    render(<Markdown content={content} roomId="room-1" />);
    fireEvent.click(screen.getByRole('link'));
    if (expected) expect(mockOpenUserProfile).toHaveBeenCalledWith(expected);
    else expect(mockOpenUserProfile).not.toHaveBeenCalled();
  });

  it('a user mention outside the signed-in app does nothing', () => {
    mockProfileMounted = false;
    render(<Markdown content={'{@}[Priya Nair](user-7)'} />);
    expect(() => fireEvent.click(screen.getByRole('link'))).not.toThrow();
    expect(mockOpenUserProfile).not.toHaveBeenCalled();
  });
});

describe('selection menu', () => {
  it('offers Ask Corvessa with the selected text, and Copy', () => {
    const ask = jest.fn();
    render(<Markdown content="alpha beta gamma" onAskCorvessa={ask} />);
    const text = screen.getByText('alpha beta gamma');
    const range = document.createRange();
    range.selectNodeContents(text.firstChild as Node);
    range.getBoundingClientRect = () => ({ top: 40, left: 10, width: 50, height: 10 }) as DOMRect;
    window.getSelection()?.removeAllRanges();
    window.getSelection()?.addRange(range);
    fireEvent.mouseUp(text);
    expect(screen.getByText('Copy')).toBeTruthy();
    fireEvent.click(screen.getByText('Ask Corvessa'));
    expect(ask).toHaveBeenCalledWith('alpha beta gamma');
  });

  it('copies the selection as markdown, beside its sanitised HTML', async () => {
    const writeText = jest.fn(() => Promise.resolve());
    Object.defineProperty(navigator, 'clipboard', { value: { writeText }, configurable: true });
    // The view shows "5 * 3"; as markdown the star is escaped, so pasted into a message it stays a star.
    render(<Markdown content={'5 \\* 3'} />);
    const text = screen.getByText('5 * 3');
    const range = document.createRange();
    range.selectNodeContents(text);
    range.getBoundingClientRect = () => ({ top: 40, left: 10, width: 50, height: 10 }) as DOMRect;
    window.getSelection()?.removeAllRanges();
    window.getSelection()?.addRange(range);
    fireEvent.mouseUp(text);
    fireEvent.click(screen.getByText('Copy'));
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    const copied = (writeText.mock.calls[0] as unknown as [string])[0];
    expect(copied).toBe('5 \\* 3');
  });
});

describe('Expand on code blocks', () => {
  const TS = '```ts\nconst a = 1;\n```';
  const MERMAID = '```mermaid\ngraph LR\n  A --> B\n```';

  test.each([
    ['a code block inside a room', TS, true, false, true],
    ['a diagram inside a room', MERMAID, true, false, true],
    ['a code block outside any room', TS, false, false, false],
    ['a diagram outside any room', MERMAID, false, false, false],
    ['a code block where images are disabled', TS, true, true, false],
    ['a diagram where images are disabled (drawn as code)', MERMAID, true, true, false],
  ])('%s', (_, content, inRoom, withoutImages, offered) => {
    const expand = jest.fn();
    const markdown = <Markdown content={content} withoutImages={withoutImages} />;
    render(inRoom ? <CodeExpandProvider expand={expand}>{markdown}</CodeExpandProvider> : markdown);
    expect(screen.queryAllByText('Expand')).toHaveLength(offered ? 1 : 0);
    if (offered) {
      fireEvent.click(screen.getByText('Expand'));
      expect(expand).toHaveBeenCalledWith(content === TS ? 'const a = 1;' : 'graph LR\n  A --> B', content === TS ? 'ts' : 'mermaid');
    }
  });

  test('a code chunk drawn on its own offers it too, with its language as given', () => {
    const expand = jest.fn();
    render(
      <CodeExpandProvider expand={expand}>
        <CodeBlock code="<p>hi</p>" language="" isStreaming={false} withoutImages={false} />
      </CodeExpandProvider>,
    );
    fireEvent.click(screen.getByText('Expand'));
    expect(expand).toHaveBeenCalledWith('<p>hi</p>', '');
  });
});
