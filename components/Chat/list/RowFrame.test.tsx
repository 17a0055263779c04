import React from 'react';
import { render, screen } from '@testing-library/react';

import type { Message } from '@/lib/messages';

import { DeferRowsContext, RowFrame } from './RowFrame';
import type { MessageListRow } from './rows';

const row = (id: string): MessageListRow => ({
  key: id,
  message: { id, role: 'user', userId: 'u1', timestamp: '2026-01-01T10:00:00Z', content: [] } as Message,
  decorations: {
    showDateDivider: false,
    showUnreadDivider: false,
    isGroupedUser: false,
    replyLine: null,
    isJoinedAnswer: false,
    replySummary: null,
    isBroadcast: false,
  },
  isGrouped: false,
  typeKey: 'other',
});

const renderMessage = (r: MessageListRow) => <span data-testid={`message-${r.message.id}`}>{r.message.id}</span>;

function frame(defer: boolean, r: MessageListRow) {
  return (
    <DeferRowsContext.Provider value={defer}>
      <RowFrame row={r} renderMessage={renderMessage} />
    </DeferRowsContext.Provider>
  );
}

describe('RowFrame', () => {
  it.each([false, true])('draws the message its row is recycled to, never the one before (deferred: %s)', async (defer) => {
    const view = render(frame(defer, row('a')));
    await screen.findByTestId('message-a');
    view.rerender(frame(defer, row('b')));
    await screen.findByTestId('message-b');
    expect(screen.queryByTestId('message-a')).toBeNull();
    view.rerender(frame(defer, row('a')));
    await screen.findByTestId('message-a');
    expect(screen.queryByTestId('message-b')).toBeNull();
  });
});
