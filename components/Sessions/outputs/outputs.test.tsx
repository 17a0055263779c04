import { fireEvent, screen, waitFor } from '@testing-library/react';
import React from 'react';

import type { AgentOutputItem } from '@/lib/agent-sessions';
import { apiFetch } from '@/lib/api';
import { UserStore } from '@/lib/storage';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { renderWithProviders as show } from '../testing/render';
import { downloadUrlToDisk } from './download';
import { OutputFilePanel } from './OutputFilePanel';
import { savedActivityParts } from './savedActivity';

jest.mock('@/lib/api', () => ({ ...jest.requireActual('@/lib/api'), apiFetch: jest.fn() }));
jest.mock('./download', () => ({ ...jest.requireActual('./download'), downloadUrlToDisk: jest.fn(async () => undefined) }));
const fetchMock = apiFetch as jest.Mock;

beforeAll(installMatchMedia);
beforeEach(() => {
  fetchMock.mockReset();
  UserStore.setItem({ id: 'u1' });
});

const item = (patch: Partial<AgentOutputItem>): AgentOutputItem => ({ id: 'o', sequence: 1, ...patch });
const summary = (parts: ReturnType<typeof savedActivityParts>) => parts.map((p) => `${p.msgType}:${p.text}`);

describe('saved activity from outputs', () => {
  it.each([
    [
      'tool calls become one step labelled by the first tool, with the rationale first',
      [item({ rationale: 'A task with steps', calls: [{ name: 'web_fetch', status: 'done' }, { name: 'send_message', status: 'done' }], text: 'Read two pages' })],
      false,
      ['router_rationale:A task with steps', 'step_start:Fetching URL', 'step_update:Fetching URL', 'step_update:send_message', 'step_end:', 'step_update:Read two pages'],
    ],
    [
      'a failed call marks the step failed; conversation calls alone make no step',
      [item({ calls: [{ name: 'ask_user', status: 'done' }], question: 'Which day?' }), item({ sequence: 2, calls: [{ name: 'file_io', status: 'failed' }] })],
      false,
      ['step_update:Which day?', 'step_start:File operation', 'step_update:File operation', 'step_failed:', 'step_end:'],
    ],
    [
      'a completed task drops texts and reasons but keeps progress and delivery',
      [item({ text: 'Drafting', reason: 'Waiting', progress: ['Outline done'], deliveryReason: 'Sent to the room' })],
      true,
      ['step_update:Outline done', 'step_update:Sent to the room'],
    ],
    [
      'an unreadable output says so and the rest stays',
      [item({ unavailable: true, text: 'hidden' }), item({ sequence: 2, progress: ['Still here'] })],
      false,
      ['step_update:This saved output is unavailable. Other task history is still accessible.', 'step_update:Still here'],
    ],
  ])('%s', (_name, items, completed, expected) => {
    expect(summary(savedActivityParts(items, completed))).toEqual(expected);
  });
});

describe('saved file panel', () => {
  const props = { workspaceId: 'w1', sessionId: 's1', sequence: 3, name: 'plan.md' };

  it('shows the file with a link and downloads it under its name', async () => {
    fetchMock.mockResolvedValue({ url: 'https://files.test/plan.md?sig=1', mime: 'text/markdown', name: 'plan.md', size: 2048 });
    show(<OutputFilePanel {...props} onClose={jest.fn()} />);
    await waitFor(() => expect(screen.getByTestId('output-file-link').getAttribute('href')).toBe('https://files.test/plan.md?sig=1'));
    expect(fetchMock.mock.calls[0][0]).toMatch(/\/workspaces\/w1\/agent-sessions\/s1\/outputs\/3\/files\/plan\.md$/);
    fireEvent.click(screen.getByTestId('output-file-download'));
    await waitFor(() => expect(downloadUrlToDisk).toHaveBeenCalledWith('https://files.test/plan.md?sig=1', 'plan.md'));
  });

  it.each(['javascript:alert(1)', 'data:text/html,<b>x</b>', 'file:///etc/passwd'])('never links a signed URL of another scheme: %s', async (url) => {
    fetchMock.mockResolvedValue({ url, mime: 'text/html', name: 'plan.md' });
    show(<OutputFilePanel {...props} />);
    await screen.findByTestId('output-file-refused');
    expect(screen.queryByTestId('output-file-link')).toBeNull();
  });

  it('refuses to download anything but http(s)', async () => {
    const { downloadUrlToDisk: real } = jest.requireActual('./download') as typeof import('./download');
    await expect(real('javascript:alert(1)', 'x')).rejects.toThrow('Only http(s) files are downloaded.');
  });
});
