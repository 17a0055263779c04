import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { useCodeExpand } from '@/components/Markdown';
import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { CodePreviewPanel, CodePreviewScope } from './CodePreviewPanel';
import { clearCodePreviews, getCodePreview, setCodePreview } from './codePreviewStore';

const mockSetParams = jest.fn();
jest.mock('expo-router', () => ({ useRouter: () => ({ setParams: mockSetParams, push: jest.fn(), replace: jest.fn() }) }));
jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'http://app.test' } }));
// The diagram chunk is not under test here; it never finishes drawing.
jest.mock('mermaid', () => ({ default: { initialize: jest.fn(), render: jest.fn(() => new Promise(() => undefined)) } }));

beforeAll(installMatchMedia);
beforeEach(() => {
  clearCodePreviews();
  mockSetParams.mockClear();
});

function show(roomId = 'room-1') {
  const onClose = jest.fn();
  render(
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1440, height: 900 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <CodePreviewPanel roomId={roomId} inSheet={false} onClose={onClose} onBusyChange={jest.fn()} />
        </NativeThemeProvider>
      </ThemeProvider>
    </SafeAreaProvider>,
  );
  return onClose;
}

describe('the code-preview panel', () => {
  test.each([
    ['the language', 'py', 'print(1)', 'py'],
    ['"code" without a language', '', 'plain', 'code'],
  ])('is titled with %s and shows the code', (_, language, code, title) => {
    setCodePreview('room-1', { code, language });
    show();
    expect(screen.getByTestId('code-preview-title').textContent).toBe(title);
    expect(screen.getByTestId('code-preview-code').textContent).toContain(code);
    expect(screen.queryByText('Rendered')).toBeNull();
  });

  test('html is rendered first, in a frame of its own origin, and Source shows the markup', () => {
    const page = '<!doctype html><h1>Hi</h1><script>parent.document.title = "x"</script>';
    setCodePreview('room-1', { code: page, language: 'html' });
    show();
    const frame = screen.getByTitle('HTML Preview');
    const sandbox = frame.getAttribute('sandbox') ?? '';
    expect(sandbox.split(/\s+/)).toContain('allow-scripts');
    expect(sandbox).not.toContain('allow-same-origin');
    expect(frame.getAttribute('srcdoc')).toMatch(/^<!doctype html><meta data-corvessa-csp http-equiv="Content-Security-Policy"[^>]*form-action 'none'[^>]*><h1>Hi<\/h1>/);
    fireEvent.click(screen.getByText('Source'));
    expect(screen.queryByTitle('HTML Preview')).toBeNull();
    expect(screen.getByTestId('code-preview-code').textContent).toContain('<h1>Hi</h1>');
    fireEvent.click(screen.getByText('Rendered'));
    expect(screen.getByTitle('HTML Preview')).toBeTruthy();
  });

  test('a diagram is rendered first with its zoom, and Source shows its text', () => {
    setCodePreview('room-1', { code: 'graph LR\n  A --> B', language: 'mermaid' });
    show();
    expect(screen.getByTestId('code-preview-diagram')).toBeTruthy();
    const level = () => screen.getByTestId('code-preview-zoom-level').textContent;
    expect(level()).toBe('100%');
    fireEvent.click(screen.getByLabelText('Zoom in'));
    fireEvent.click(screen.getByLabelText('Zoom in'));
    expect(level()).toBe('156%');
    fireEvent.click(screen.getByLabelText('Zoom out'));
    expect(level()).toBe('125%');
    fireEvent.click(screen.getByLabelText('Reset zoom'));
    expect(level()).toBe('100%');
    act(() => void fireEvent.wheel(screen.getByTestId('code-preview-diagram'), { ctrlKey: true, deltaY: -30 }));
    expect(level()).toBe('125%');
    fireEvent.click(screen.getByText('Source'));
    expect(screen.queryByTestId('code-preview-diagram')).toBeNull();
    expect(screen.getByTestId('code-preview-code').textContent).toContain('A --> B');
  });

  test.each([
    ['short lines', 'a\nb', true],
    ['a line over 500 characters', `a\n${'x'.repeat(501)}`, false],
  ])('offers Wrap for %s: %s', (_, code, offered) => {
    setCodePreview('room-1', { code, language: 'txt' });
    show();
    expect(!!screen.queryByText('Wrap')).toBe(offered);
  });

  test('Close closes; a panel with nothing expanded in its room closes itself', () => {
    setCodePreview('room-1', { code: 'x', language: 'ts' });
    const onClose = show();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.click(screen.getByLabelText('Close'));
    expect(onClose).toHaveBeenCalledTimes(1);

    const emptyClose = show('room-2');
    expect(emptyClose).toHaveBeenCalledTimes(1);
  });

  test('Expand inside a room puts the code into that room and opens its panel', () => {
    function Block() {
      const expand = useCodeExpand(false);
      return <Text onPress={() => expand?.('<p>x</p>', 'html')}>expand</Text>;
    }
    render(
      <CodePreviewScope roomId="room-9">
        <Block />
      </CodePreviewScope>,
    );
    fireEvent.click(screen.getByText('expand'));
    expect(getCodePreview('room-9')).toMatchObject({ code: '<p>x</p>', language: 'html' });
    expect(mockSetParams).toHaveBeenCalledWith({ panel: 'code-preview' });
  });
});
