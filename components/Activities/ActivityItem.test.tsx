import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { ENotificationType, type Notification } from '@/lib/notifications';
import { lightTheme } from '@/lib/theme';

import { ActivityItem } from './ActivityItem';

jest.mock('expo-network', () => ({ getNetworkStateAsync: jest.fn(async () => ({ isConnected: true, isInternetReachable: true })), addNetworkStateListener: jest.fn(() => ({ remove: jest.fn() })) }));
jest.mock('@/lib/rooms', () => ({ ...jest.requireActual('@/lib/rooms'), getRoomMember: jest.fn(async () => null) }));

const WORKSPACE = 'ws-1';

const notification = (over: Partial<Notification> = {}): Notification => ({
  id: 'n1',
  type: ENotificationType.Mention,
  entityId: 'room-1',
  entityType: 'channel',
  workspaceId: WORKSPACE,
  title: '',
  message: 'Hi {@}[Alex](u-1), the report',
  isRead: false,
  readAt: null,
  createdAt: new Date().toISOString(),
  meta: { mentionerName: 'Priya', channelName: 'design', channelType: 'CHANNEL', visibility: 'workspace', messageId: 'm1' },
  ...over,
});

function renderRow(row: Notification, props: { selected?: boolean; onOpen?: (n: Notification) => void } = {}) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <QueryClientProvider client={client}>
          <ActivityItem notification={row} activeWorkspaceId={WORKSPACE} selected={props.selected ?? false} onOpen={props.onOpen ?? (() => undefined)} />
        </QueryClientProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
}

describe('an activities row', () => {
  it.each<[string, Partial<Notification>, { title: string; badge: string | null; entity: string; preview: string }]>([
    ['an unread mention', {}, { title: 'Priya', badge: '1', entity: 'design', preview: 'Hi @Alex, the report' }],
    ['a read mention', { isRead: true }, { title: 'Priya', badge: null, entity: 'design', preview: 'Hi @Alex, the report' }],
    [
      'a thread reply counting 0 unread',
      { type: ENotificationType.ThreadReply, meta: { senders: [{ name: 'Jonas' }], unreadCount: 0, channelName: 'design', channelType: 'CHANNEL', visibility: 'workspace' } },
      { title: 'Jonas', badge: '1', entity: 'design', preview: 'Hi @Alex, the report' },
    ],
    [
      'grouped new messages',
      { type: ENotificationType.NewMessage, message: 'Lunch?', meta: { senders: [{ name: 'Jonas' }, { name: 'Priya' }], distinctSenderCount: 2, unreadCount: 5, channelName: 'Team', channelType: 'DM', memberCount: 2 } },
      { title: 'Jonas & Priya', badge: '5', entity: 'DM', preview: 'Lunch?' },
    ],
    [
      'a reaction to my message',
      { type: ENotificationType.Reaction, message: 'Ship it', meta: { reactors: [{ name: 'Priya', userId: 'u2' }], emoji: '🎉', channelName: 'design', channelType: 'CHANNEL', visibility: 'private' } },
      { title: 'Priya', badge: '1', entity: 'design', preview: 'You: Ship it' },
    ],
    [
      'a scheduled mention',
      { meta: { mentionerName: 'Priya', scheduledBy: 'Weekly digest', channelName: 'design', channelType: 'CHANNEL', visibility: 'workspace' } },
      { title: 'Priya · Weekly digest', badge: '1', entity: 'design', preview: 'Hi @Alex, the report' },
    ],
  ])('%s', (_what, over, expected) => {
    const row = notification(over);
    renderRow(row);
    expect(screen.getByTestId(`activity-title-${row.id}`).textContent).toBe(expected.title);
    const badge = screen.queryByTestId(`activity-badge-${row.id}`);
    expect(badge?.textContent ?? null).toBe(expected.badge);
    expect(screen.getByText(expected.entity)).toBeTruthy();
    expect(screen.getByText(expected.preview)).toBeTruthy();
  });

  it('opens its route when pressed, unless it is the open one', () => {
    const onOpen = jest.fn();
    const row = notification();
    const { unmount } = renderRow(row, { onOpen });
    fireEvent.click(screen.getByTestId(`activity-row-${row.id}`));
    expect(onOpen).toHaveBeenCalledWith(row);
    unmount();
    onOpen.mockClear();
    renderRow(row, { onOpen, selected: true });
    fireEvent.click(screen.getByTestId(`activity-row-${row.id}`));
    expect(onOpen).not.toHaveBeenCalled();
  });
});
