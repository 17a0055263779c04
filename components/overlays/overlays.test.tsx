import { act, fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { Text } from 'react-native';
import { SafeAreaProvider } from 'react-native-safe-area-context';

import { installMatchMedia } from '@/lib/theme/testing/media';
import { lightTheme } from '@/lib/theme';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import Modal from './Modal';
import Tooltip from './Tooltip';
import { isOpenableExternalUrl } from './menuItems';
import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from './Portal';

beforeAll(installMatchMedia);

function Host({ children }: { children: React.ReactNode }) {
  return (
    <ThemeProvider theme={lightTheme}>
    <NativeThemeProvider theme={lightTheme}>
    <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
      <PortalProvider>
        <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>{children}</OverlayHostProvider>
      </PortalProvider>
    </SafeAreaProvider>
    </NativeThemeProvider>
    </ThemeProvider>
  );
}

const escape = () => act(() => void fireEvent.keyDown(document, { key: 'Escape' }));

describe('modal', () => {
  it.each([
    ['centred', false],
    ['full-screen', true],
  ])('a dismissible %s modal closes on Escape; a non-dismissible one ignores it and the backdrop', (_name, fullscreen) => {
    const onClose = jest.fn();
    const { rerender } = render(
      <Host>
        <Modal isOpen onClose={onClose} fullscreen={fullscreen} dismissible={false}>
          <Modal.Header title="Delete room" />
        </Modal>
      </Host>,
    );
    expect(screen.getByText('Delete room')).toBeTruthy();
    escape();
    if (!fullscreen) fireEvent.click(screen.getByTestId('modal-backdrop'));
    expect(onClose).not.toHaveBeenCalled();

    rerender(
      <Host>
        <Modal isOpen onClose={onClose} fullscreen={fullscreen}>
          <Modal.Header title="Delete room" />
        </Modal>
      </Host>,
    );
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('renders into the overlay host and not at all while closed', () => {
    const { rerender } = render(
      <Host>
        <Modal isOpen={false}>
          <Modal.Body>Hidden text</Modal.Body>
        </Modal>
      </Host>,
    );
    expect(screen.queryByText('Hidden text')).toBeNull();
    rerender(
      <Host>
        <Modal isOpen onClose={() => undefined}>
          <Modal.Body>Shown text</Modal.Body>
          <Modal.Footer onCancel={() => undefined} onConfirm={() => undefined} />
        </Modal>
      </Host>,
    );
    expect(screen.getByRole('dialog').textContent).toContain('Shown text');
    expect(screen.getByText('Cancel')).toBeTruthy();
    expect(screen.getByText('Confirm')).toBeTruthy();
  });

  it('the header close button closes a dismissible modal', () => {
    const onClose = jest.fn();
    render(
      <Host>
        <Modal isOpen onClose={onClose}>
          <Modal.Header title="Settings" />
        </Modal>
      </Host>,
    );
    fireEvent.click(screen.getByLabelText('Close'));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});

describe('external links', () => {
  it.each([
    ['https://example.com/a', true],
    ['http://example.com', true],
    ['mailto:help@example.com', true],
    ['javascript:alert(1)', false],
    ['JavaScript:alert(1)', false],
    ['file:///etc/passwd', false],
    ['data:text/html,hi', false],
    ['corvessa://app/h', false],
    ['not a url', false],
  ])('%s opens: %s', (url, ok) => {
    expect(isOpenableExternalUrl(url)).toBe(ok);
  });
});

describe('menu items', () => {
  const { contextMenuItems } = jest.requireActual('./menuItems') as typeof import('./menuItems');
  it('the context-menu renderer drops submenus and custom rows, also inside sections and groups', () => {
    const items = contextMenuItems([
      { kind: 'default', key: 'a', label: 'A' },
      { kind: 'submenu', key: 'sub', label: 'Sub', items: [{ kind: 'default', key: 's1', label: 'S1' }] },
      { kind: 'custom', key: 'c', render: () => null },
      { kind: 'section', key: 'sec', items: [{ kind: 'checkbox', key: 'x', label: 'X', selected: true }, { kind: 'custom', key: 'c2', render: () => null }] },
      { kind: 'group', key: 'g', items: [{ kind: 'submenu', key: 'sub2', label: 'Sub2', items: [] }, { kind: 'label', key: 'l', label: 'L' }] },
    ]);
    const keys = (list: typeof items): unknown[] => list.map((i) => ('items' in i ? [i.key, keys(i.items)] : i.key));
    expect(keys(items)).toEqual(['a', ['sec', ['x']], ['g', ['l']]]);
  });
});

describe('dropdown menu', () => {
  const { DropdownMenu } = jest.requireActual('./Menu') as typeof import('./Menu');
  const items = [
    { kind: 'default', key: 'a', label: 'Settings' },
    { kind: 'submenu', key: 'sub', label: 'Manage profiles', items: [{ kind: 'default', key: 'add', label: 'Add profile', onSelect: jest.fn() }] },
  ] as import('./menuItems').MenuItem[];

  it.each([
    [true, true],
    [false, false],
  ])('small=%s lists the submenu items in place: %s', async (small, inPlace) => {
    const { unmount } = render(
      <Host>
        <DropdownMenu items={items} open small={small} trigger={<span>open</span>} />
      </Host>,
    );
    // Let the positioning settle before the page goes away.
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(screen.getByText('Manage profiles')).toBeTruthy();
    expect(screen.queryByText('Add profile') !== null).toBe(inPlace);
    unmount();
  });
});

describe('tooltip', () => {
  const hover = (name: string) => act(() => void fireEvent.pointerOver(screen.getByText(name)));
  const leave = (name: string) => act(() => void fireEvent.pointerOut(screen.getByText(name)));

  it('shows its text while the trigger is hovered and nothing while it is not', () => {
    render(
      <Host>
        <Tooltip content="Tuesday, March 3, 2026 9:41 AM">
          <Text>9:41 AM</Text>
        </Tooltip>
      </Host>,
    );
    expect(screen.queryByRole('tooltip')).toBeNull();
    hover('9:41 AM');
    expect(screen.getByRole('tooltip').textContent).toBe('Tuesday, March 3, 2026 9:41 AM');
    leave('9:41 AM');
    expect(screen.queryByRole('tooltip')).toBeNull();
  });

  it.each([
    ['held open', 'Sent by a scheduled task', true, true],
    ['held closed while hovered', 'Sent by a scheduled task', false, false],
    ['with nothing to say', '', true, false],
  ])('%s', (_name, content, isOpen, shown) => {
    render(
      <Host>
        <Tooltip content={content} isOpen={isOpen}>
          <Text>mark</Text>
        </Tooltip>
      </Host>,
    );
    hover('mark');
    expect(!!screen.queryByRole('tooltip')).toBe(shown);
  });

  it('makes content given as a function only when it opens', () => {
    const make = jest.fn(() => 'Edited Monday, March 2, 2026 8:00 AM');
    render(
      <Host>
        <Tooltip content={make}>
          <Text>9:41 AM</Text>
        </Tooltip>
      </Host>,
    );
    expect(make).not.toHaveBeenCalled();
    hover('9:41 AM');
    expect(screen.getByRole('tooltip').textContent).toBe('Edited Monday, March 2, 2026 8:00 AM');
    leave('9:41 AM');
    expect(screen.queryByRole('tooltip')).toBeNull();
  });
});
