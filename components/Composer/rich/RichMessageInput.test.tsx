import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React, { createRef } from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { EEnterKeyBehavior, EnterKeyBehaviorPreference, setComposerNotifier, type ComposerToast } from '@/lib/composer';
import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { RichMessageInput, type RichMessageInputHandle } from './RichMessageInput';
import type { PreparedRichAttempt, RichDispatchResult, RichSubmissionController } from './usePrepareSubmission';
import { NO_RICH_DRAFT } from './usePrepareSubmission';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

const toasts: ComposerToast[] = [];
beforeAll(() => {
  setComposerNotifier({ toast: (toast) => toasts.push(toast), alert: () => {} });
  // The Enter-key behaviour is stored per user.
  UserStore.setItem({ id: '0b6c1c5e-0000-4000-8000-000000000001' });
});
beforeEach(() => {
  toasts.length = 0;
  EnterKeyBehaviorPreference.set(EEnterKeyBehavior.Send);
});

function fakeSubmission(result: RichDispatchResult = { status: 'dispatched', disposition: 'reset' }) {
  const dispatched: string[] = [];
  const controller: RichSubmissionController = {
    prepare: () => ({ draftScope: 'room:r1', attemptId: 'a1', allowEmpty: false, submission: { paths: [], finish: () => {} } }) as PreparedRichAttempt,
    dispatch: async (_attempt, markdown) => {
      dispatched.push(markdown);
      return result;
    },
    abandon: () => {},
    draft: NO_RICH_DRAFT,
  };
  return { controller, dispatched };
}

function mount(props: Partial<React.ComponentProps<typeof RichMessageInput>> = {}) {
  const ref = createRef<RichMessageInputHandle>();
  const view = render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <RichMessageInput ref={ref} draftScope="room:r1" {...props} />
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  const field = () => screen.getByTestId('rich-message-input');
  return { ref, view, field };
}

const markdownOf = (ref: React.RefObject<RichMessageInputHandle | null>) => {
  const snap = ref.current!.getMarkdown();
  return snap.ok ? snap.markdown : snap.reason;
};

describe('RichMessageInput', () => {
  it('starts from the seeded markdown and gives it back', () => {
    const { ref } = mount({ initialMarkdown: '**hi** {@}[Ann](u1)\n\n- [x] done' });
    expect(markdownOf(ref)).toBe('**hi** {@}[Ann](u1)\n\n- [x] done');
  });

  it('Enter sends the markdown and a reset send empties the editor', async () => {
    const { controller, dispatched } = fakeSubmission();
    const onSent = jest.fn();
    const { ref, field } = mount({ initialMarkdown: 'hello *there*', submission: controller, onSent });
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
      await new Promise((r) => setTimeout(r, 30));
    });
    expect(dispatched).toEqual(['hello *there*']);
    expect(onSent).toHaveBeenCalledWith('hello *there*');
    expect(ref.current!.getMarkdown({ requireContent: true })).toEqual({ ok: false, reason: 'empty' });
  });

  it.each([
    ['composing', { key: 'Enter', isComposing: true }],
    ['key code 229', { key: 'Enter', keyCode: 229 }],
    ['Shift+Enter', { key: 'Enter', shiftKey: true }],
  ])('never sends on %s', async (_name, event) => {
    const { controller, dispatched } = fakeSubmission();
    const { field } = mount({ initialMarkdown: 'x', submission: controller });
    await act(async () => {
      fireEvent.keyDown(field(), event);
      await new Promise((r) => setTimeout(r, 30));
    });
    expect(dispatched).toEqual([]);
  });

  it('with the newline behaviour Enter does not send and Ctrl+Enter does', async () => {
    EnterKeyBehaviorPreference.set(EEnterKeyBehavior.Newline);
    const { controller, dispatched } = fakeSubmission();
    const { field } = mount({ initialMarkdown: 'x', submission: controller });
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
      await new Promise((r) => setTimeout(r, 30));
    });
    expect(dispatched).toEqual([]);
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter', ctrlKey: true });
      await new Promise((r) => setTimeout(r, 30));
    });
    expect(dispatched).toEqual(['x']);
  });

  it.each([
    ['preserve keeps the text', { status: 'dispatched', disposition: 'preserve' } as RichDispatchResult, null],
    ['indeterminate shows the recovery view', { status: 'indeterminate', reason: 'handoff-threw' } as RichDispatchResult, 'This content may already have been sent. Copy it or discard its recovery marker.'],
    ['refused leaves the editor as it was', { status: 'refused', reason: 'unavailable' } as RichDispatchResult, null],
  ])('a send that is %s', async (name, result, recoveryLine) => {
    const { controller } = fakeSubmission(result);
    // NO_RICH_DRAFT says the draft is not dispatching: a preserve turns into the recovery view unless the draft
    // still holds the attempt, so it is told it does here.
    controller.draft.isDispatching = () => name.startsWith('preserve');
    const { ref, field } = mount({ initialMarkdown: 'keep me', submission: controller });
    await act(async () => {
      fireEvent.keyDown(field(), { key: 'Enter' });
      await new Promise((r) => setTimeout(r, 30));
    });
    if (recoveryLine) {
      expect(screen.getByText(recoveryLine)).toBeTruthy();
      expect(screen.getByTestId('rich-recovery-markdown').textContent).toBe('keep me');
      expect(screen.getByText('Copy')).toBeTruthy();
      expect(screen.getByText('Discard recovery content')).toBeTruthy();
    } else {
      expect(markdownOf(ref)).toBe('keep me');
    }
    controller.draft.isDispatching = NO_RICH_DRAFT.isDispatching;
  });

  it('refuses a replacement over 60000 plain characters with the too-long toast', () => {
    const { ref } = mount({ initialMarkdown: 'before' });
    let accepted = true;
    act(() => {
      accepted = ref.current!.replaceText('a'.repeat(60001));
    });
    expect(accepted).toBe(false);
    expect(markdownOf(ref)).toBe('before');
    expect(toasts[0]).toMatchObject({ type: 'error', title: 'Message too long' });
    expect(toasts[0].message).toContain('60,000');
  });

  it('refuses typing past 60000 characters', () => {
    const { ref } = mount();
    act(() => {
      expect(ref.current!.replaceText('a'.repeat(59999))).toBe(true);
    });
    const insert = ref.current!.captureEmojiInsertion();
    act(() => {
      expect(insert('bb')).toBe(false);
    });
    expect(toasts).toHaveLength(1);
    act(() => {
      expect(ref.current!.captureEmojiInsertion()('b')).toBe(true);
    });
    expect((markdownOf(ref) as string).length).toBe(60000);
  });

  it('counts one more for each paragraph after the first', () => {
    const { ref } = mount();
    // 59998 letters in two paragraphs count 59999.
    act(() => {
      expect(ref.current!.replaceText(`${'a'.repeat(29999)}\n\n${'b'.repeat(29999)}`)).toBe(true);
    });
    act(() => {
      expect(ref.current!.captureEmojiInsertion()('cc')).toBe(false);
    });
  });

  it('refuses a snapshot over 64000 markdown characters', () => {
    const { ref } = mount();
    // Each "*" is one plain character and two markdown characters once escaped.
    act(() => {
      expect(ref.current!.replaceText('\\*'.repeat(30000))).toBe(true);
    });
    expect(ref.current!.getMarkdown().ok).toBe(true);
    act(() => {
      expect(ref.current!.captureEmojiInsertion()('*'.repeat(3000))).toBe(true);
    });
    expect(ref.current!.getMarkdown()).toEqual({ ok: false, reason: 'too-long' });
  });

  it.each([
    ['b', {}, '**x**'],
    ['i', {}, '*x*'],
    ['x', { shiftKey: true }, '~~x~~'],
    ['c', { shiftKey: true }, '`x`'],
    ['7', { shiftKey: true }, '1. x'],
    ['8', { shiftKey: true }, '- x'],
    ['9', { shiftKey: true }, '- [ ] x'],
    ['b', { shiftKey: true, altKey: true }, '> x'],
    ['c', { shiftKey: true, altKey: true }, '```\nx\n```'],
  ])('Ctrl+%s %j formats the selection', (key, mods, expected) => {
    const { ref, field } = mount({ initialMarkdown: 'x' });
    act(() => {
      ref.current!.focus();
    });
    fireEvent.keyDown(field(), { key: 'a', ctrlKey: true });
    act(() => {
      fireEvent.keyDown(field(), { key, ctrlKey: true, ...mods });
    });
    expect(markdownOf(ref)).toBe(expected);
  });

  it('Ctrl+Shift+U opens the link form and saves only allowed links', () => {
    const { ref, field } = mount({ initialMarkdown: 'docs' });
    act(() => ref.current!.focus());
    fireEvent.keyDown(field(), { key: 'a', ctrlKey: true });
    act(() => {
      fireEvent.keyDown(field(), { key: 'u', ctrlKey: true, shiftKey: true });
    });
    const input = screen.getByTestId('rich-link-input');
    fireEvent.change(input, { target: { value: 'javascript:alert(1)' } });
    fireEvent.click(screen.getByTestId('rich-link-save'));
    expect(screen.getByText('Enter a web or email address.')).toBeTruthy();
    fireEvent.change(input, { target: { value: 'https://example.com/a' } });
    fireEvent.click(screen.getByTestId('rich-link-save'));
    expect(screen.queryByTestId('rich-link-dialog')).toBeNull();
    expect(markdownOf(ref)).toBe('[docs](https://example.com/a)');
  });

  it('adds a transcript as a new paragraph, escaped, and keeps one it cannot add', () => {
    const { ref } = mount({ initialMarkdown: 'note' });
    act(() => {
      expect(ref.current!.captureTranscript('# one\ntwo')).toBe(true);
    });
    expect(markdownOf(ref)).toBe('note\n\n\\# one  \ntwo');
    act(() => {
      expect(ref.current!.captureTranscript('x'.repeat(64001))).toBe(false);
    });
    expect(screen.getByText('Your speech was transcribed, but it could not be added. Copy it before leaving this chat.')).toBeTruthy();
    expect(screen.getByText('Copy transcript')).toBeTruthy();
    fireEvent.click(screen.getByText('Dismiss transcript'));
    expect(screen.queryByText('Copy transcript')).toBeNull();
  });
});

describe('changes', () => {
  it('tells emptiness at once and the markdown once typing pauses', async () => {
    const onChange = jest.fn();
    const onChangeMarkdown = jest.fn();
    const { ref } = mount({ onChange, onChangeMarkdown });
    expect(onChange).toHaveBeenLastCalledWith({ isEmpty: true });
    act(() => {
      ref.current!.captureEmojiInsertion()('hi *there*');
    });
    expect(onChange).toHaveBeenLastCalledWith({ isEmpty: false });
    expect(onChangeMarkdown).not.toHaveBeenCalled();
    await waitFor(() => expect(onChangeMarkdown).toHaveBeenCalledWith('hi \\*there\\*'));
  });
});

describe('recovery view', () => {
  it.each([
    ['safety-failure', 'Safety failure: exact marker cleanup failed. Copy your content and retry cleanup.'],
    ['nested-lists', 'Open this draft on web to edit its nested lists. You can also copy or discard it.'],
    ['unsupported-formatting', 'This draft uses formatting that requires Markdown editing.'],
    ['maybe-sent', 'This content may already have been sent. Copy it or discard its recovery marker.'],
  ] as const)('%s opens with its first line', (reason, line) => {
    mount({ initialRecovery: { reason, markdown: '- a\n  - b' } });
    expect(screen.getByText(line)).toBeTruthy();
    expect(screen.getByTestId('rich-recovery-markdown').textContent).toBe('- a\n  - b');
  });

  it('Discard clears the mark and opens an empty editor; a failed clean-up is a safety failure', () => {
    const clear = jest.fn(() => false);
    const controller = { ...fakeSubmission().controller, draft: { ...NO_RICH_DRAFT, clearDispatching: clear } };
    mount({ submission: controller, initialRecovery: { reason: 'maybe-sent', markdown: 'x' } });
    fireEvent.click(screen.getByText('Discard recovery content'));
    expect(clear).toHaveBeenCalledWith(null);
    expect(screen.getByText('Safety failure: exact marker cleanup failed. Copy your content and retry cleanup.')).toBeTruthy();
    clear.mockReturnValue(true);
    fireEvent.click(screen.getByText('Discard recovery content'));
    expect(screen.queryByTestId('rich-recovery-view')).toBeNull();
    expect(screen.getByTestId('rich-message-input')).toBeTruthy();
  });

  it('a failed copy says so', async () => {
    Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: () => Promise.reject(new Error('denied')) } });
    mount({ initialRecovery: { reason: 'maybe-sent', markdown: 'x' } });
    await act(async () => {
      fireEvent.click(screen.getByText('Copy'));
    });
    expect(screen.getByText('Could not copy Markdown. Please try again.')).toBeTruthy();
  });
});
