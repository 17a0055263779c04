import React, { forwardRef, useCallback, useImperativeHandle, useLayoutEffect, useRef } from 'react';
import { Platform, TextInput, type NativeSyntheticEvent, type TextInputKeyPressEventData } from 'react-native';

import { INPUT_LINE_HEIGHT, MAX_HEIGHT, MAX_HEIGHT_REACHED_TOLERANCE, MAX_LENGTH, MIN_HEIGHT, maxHeightReached, plainChangeAllowed } from '@/lib/composer';
import { FONT_FAMILY, px, useTheme } from '@/lib/theme';

import { attachPlainClipboard } from './plain/plainClipboard';

// The plain field: markdown source in a textarea that grows with its content from MIN_HEIGHT to its maximum and
// scrolls beyond. Insertions are cut at MAX_LENGTH by the field itself; a change that would still pass it and grow
// the text is refused, so text set from outside (an edit, a draft) that is already over the cap can only shrink.

export interface PlainFieldKeyEvent {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  isComposing: boolean;
  keyCode: number;
  preventDefault(): void;
}

export interface PlainMessageFieldProps {
  value: string;
  onChangeText: (text: string) => void;
  placeholder?: string;
  disabled?: boolean;
  autoFocus?: boolean;
  /** The most the field grows to before it scrolls (the expanded height when expanded). */
  maxHeight?: number;
  /** Whether the content has reached the normal maximum height. */
  onMaxHeightReached?: (reached: boolean) => void;
  onKeyDown?: (event: PlainFieldKeyEvent) => void;
  onPaste?: (event: ClipboardEvent) => void;
  /** Pasted image files (named as the composer names them): attached instead of pasted. */
  onPasteFiles?: (files: File[]) => void;
  onFocus?: () => void;
  onBlur?: () => void;
  /** The caret or selection after every change of it (text offsets). */
  onSelectionChange?: (selection: { start: number; end: number }) => void;
  testID?: string;
}

export interface PlainMessageFieldHandle {
  focus(): void;
  blur(): void;
  isFocused(): boolean;
  /** The field's DOM node on the web. */
  node(): HTMLTextAreaElement | null;
  /** Puts the caret at `offset` once the field shows the text it was given last. */
  setCaret(offset: number): void;
}

export const PlainMessageField = forwardRef<PlainMessageFieldHandle, PlainMessageFieldProps>(function PlainMessageField(
  { value, onChangeText, placeholder, disabled, autoFocus, maxHeight = MAX_HEIGHT, onMaxHeightReached, onKeyDown, onPaste, onPasteFiles, onFocus, onBlur, onSelectionChange, testID },
  ref,
) {
  const theme = useTheme();
  const input = useRef<TextInput>(null);
  const pendingCaret = useRef<number | null>(null);
  const node = () => (Platform.OS === 'web' ? (input.current as unknown as HTMLTextAreaElement | null) : null);
  useImperativeHandle(ref, () => ({
    focus: () => input.current?.focus(),
    blur: () => input.current?.blur(),
    isFocused: () => !!input.current?.isFocused(),
    node,
    setCaret: (offset: number) => {
      pendingCaret.current = offset;
    },
  }));
  useLayoutEffect(() => {
    const el = node();
    if (!el || pendingCaret.current === null) return;
    const offset = Math.min(pendingCaret.current, el.value.length);
    pendingCaret.current = null;
    el.setSelectionRange(offset, offset);
    onSelectionChange?.({ start: offset, end: offset });
  });

  // Height follows the content. Once the text fills the maximum, growing it cannot change the height, so only a
  // shorter text (or a new maximum) is measured again: typing into a long message stays one layout per key.
  const measured = useRef({ length: -1, max: -1, full: false });
  const reported = useRef<boolean | null>(null);
  useLayoutEffect(() => {
    const el = node();
    if (!el) return;
    const last = measured.current;
    if (last.full && value.length >= last.length && last.max === maxHeight) {
      last.length = value.length;
      return;
    }
    el.style.height = `${MIN_HEIGHT}px`;
    const content = el.scrollHeight;
    const height = Math.min(Math.max(content, MIN_HEIGHT), maxHeight);
    el.style.height = `${height}px`;
    el.style.overflowY = content > height ? 'auto' : 'hidden';
    const full = content >= maxHeight - MAX_HEIGHT_REACHED_TOLERANCE;
    measured.current = { length: value.length, max: maxHeight, full };
    const reached = maxHeightReached(content);
    if (reported.current !== reached) {
      reported.current = reached;
      onMaxHeightReached?.(reached);
    }
  });

  useLayoutEffect(() => {
    const el = node();
    if (!el || !onPaste) return;
    el.addEventListener('paste', onPaste);
    return () => el.removeEventListener('paste', onPaste);
  }, [onPaste]);

  // Paste and copy: mentions, images, links over a selection, formatted HTML, and the length limit.
  const clipboardHooks = useRef({ onPasteFiles, onChangeText });
  clipboardHooks.current = { onPasteFiles, onChangeText };
  useLayoutEffect(() => {
    const el = node();
    if (!el) return;
    return attachPlainClipboard(el, {
      onPasteFiles: (files) => clipboardHooks.current.onPasteFiles?.(files),
      onText: (text, caret) => {
        pendingCaret.current = caret;
        clipboardHooks.current.onChangeText(text);
      },
    });
  }, []);

  const handleChange = useCallback(
    (next: string) => {
      if (!plainChangeAllowed(value, next)) {
        // The field shows what it was given again.
        const el = node();
        if (el) el.value = value;
        return;
      }
      onChangeText(next);
    },
    [value, onChangeText],
  );

  const handleKeyPress = useCallback(
    (event: NativeSyntheticEvent<TextInputKeyPressEventData>) => {
      if (!onKeyDown) return;
      const native = event.nativeEvent as unknown as KeyboardEvent;
      onKeyDown({
        key: native.key ?? event.nativeEvent.key,
        shiftKey: !!native.shiftKey,
        ctrlKey: !!native.ctrlKey,
        metaKey: !!native.metaKey,
        altKey: !!native.altKey,
        isComposing: !!native.isComposing,
        keyCode: native.keyCode ?? 0,
        preventDefault: () => event.preventDefault(),
      });
    },
    [onKeyDown],
  );

  return (
    <TextInput
      ref={input}
      testID={testID ?? 'composer-input'}
      multiline
      value={value}
      onChangeText={handleChange}
      onKeyPress={handleKeyPress}
      onSelectionChange={onSelectionChange ? (event) => onSelectionChange(event.nativeEvent.selection) : undefined}
      onFocus={onFocus}
      onBlur={onBlur}
      maxLength={MAX_LENGTH}
      editable={!disabled}
      autoFocus={autoFocus}
      placeholder={placeholder}
      placeholderTextColor={theme.secondary}
      accessibilityLabel={placeholder}
      numberOfLines={1}
      style={{
        width: '100%',
        minHeight: MIN_HEIGHT,
        paddingVertical: (MIN_HEIGHT - INPUT_LINE_HEIGHT) / 2,
        paddingHorizontal: 0,
        color: theme.text,
        fontFamily: FONT_FAMILY.sans,
        fontSize: px(theme.fontSize.small),
        lineHeight: INPUT_LINE_HEIGHT,
        outlineStyle: 'none',
        resize: 'none',
      } as object}
    />
  );
});
