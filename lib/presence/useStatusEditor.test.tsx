import { act, renderHook, waitFor } from '@testing-library/react';

import { FetchError } from '@/lib/api';

import * as api from './api';
import type { OwnerView, UserStatus } from './types';
import { useStatusEditor } from './useStatusEditor';

jest.mock('./api', () => ({
  getOwnStatuses: jest.fn(),
  createStatus: jest.fn(),
  updateStatus: jest.fn(),
  deleteStatus: jest.fn(),
}));
const mocked = api as jest.Mocked<typeof api>;

const status = (over: Partial<UserStatus> = {}): UserStatus => ({
  statusId: 'b6a1c6f1-0d0e-4a53-9a7e-1f0f7f6c1a11',
  statusText: 'In a meeting',
  emojiUnicode: '📅',
  emojiWorkspaceId: null,
  emojiName: null,
  emojiVersionToken: null,
  startsAt: null,
  endsAt: null,
  timezone: 'Europe/Paris',
  savedAt: 'v1',
  ...over,
});
const view = (statuses: UserStatus[]): OwnerView => ({ serverNow: new Date().toISOString(), status: statuses[0] ?? null, statuses, nextTransitionAt: null });

beforeEach(() => jest.resetAllMocks());

async function editor(initialStatus?: UserStatus) {
  const hook = renderHook(() => useStatusEditor({ initialStatus }));
  await waitFor(() => expect(hook.result.current.loading).toBe(false));
  return hook;
}

describe('the 409 recovery', () => {
  it('a stale version blocks saving until the saved version is taken, then saves against it', async () => {
    const mine = status({ savedAt: 'v1' });
    const theirs = status({ savedAt: 'v2', statusText: 'Out for lunch' });
    mocked.getOwnStatuses.mockResolvedValueOnce(view([mine])).mockResolvedValue(view([theirs]));
    mocked.updateStatus.mockRejectedValueOnce(new FetchError('Someone else saved a newer version of this status.', { statusCode: 409 }));
    const { result } = await editor(mine);
    act(() => result.current.setDraft({ ...result.current.draft, statusText: 'Busy' }));
    await act(async () => result.current.save());

    expect(mocked.updateStatus).toHaveBeenCalledWith(expect.objectContaining({ statusText: 'Busy' }), 'v1');
    expect(result.current.recoveryRequired).toBe(true);
    expect(result.current.error).toBe('Someone else saved a newer version of this status.');
    expect(result.current.draft.statusText).toBe('Busy');
    await waitFor(() => expect(result.current.latestStatus?.savedAt).toBe('v2'));

    await act(async () => result.current.save());
    expect(mocked.updateStatus).toHaveBeenCalledTimes(1);

    act(() => result.current.useSavedVersion());
    expect(result.current.recoveryRequired).toBe(false);
    expect(result.current.draft).toMatchObject({ statusText: 'Out for lunch', savedAt: 'v2' });
    mocked.updateStatus.mockResolvedValueOnce(view([status({ savedAt: 'v3', statusText: 'Out for lunch' })]));
    await act(async () => result.current.save());
    expect(mocked.updateStatus).toHaveBeenLastCalledWith(expect.objectContaining({ statusText: 'Out for lunch' }), 'v2');
    expect(result.current.draft.savedAt).toBe('v3');
  });

  it('a lost create reply is retried with the same id after the list shows nothing under it', async () => {
    mocked.getOwnStatuses.mockResolvedValue(view([]));
    mocked.createStatus.mockRejectedValueOnce(new FetchError('Network request failed', { isNetworkError: true }));
    const { result } = await editor();
    act(() => result.current.setDraft({ ...result.current.draft, statusText: 'Focus' }));
    await act(async () => result.current.save());
    expect(result.current.recoveryRequired).toBe(true);
    await waitFor(() => expect(mocked.getOwnStatuses).toHaveBeenCalledTimes(2));
    expect(result.current.latestStatus).toBeNull();

    act(() => result.current.allowRetry());
    expect(result.current.recoveryRequired).toBe(false);
    const id = result.current.draft.statusId;
    mocked.createStatus.mockResolvedValueOnce(view([status({ statusId: id, statusText: 'Focus' })]));
    await act(async () => result.current.save());
    expect(mocked.createStatus.mock.calls.map(([fields]) => fields.statusId)).toEqual([id, id]);
    expect(id).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
  });

  it.each([
    ['a 400', false, new FetchError('status_text is too long', { statusCode: 400 })],
    ['a 408', true, new FetchError('timeout', { statusCode: 408 })],
    ['a 503', true, new FetchError('down', { statusCode: 503 })],
    ['a 404', true, new FetchError('gone', { statusCode: 404 })],
  ])('after %s a recovery is required: %s', async (_label, required, failure) => {
    mocked.getOwnStatuses.mockResolvedValue(view([]));
    mocked.createStatus.mockRejectedValueOnce(failure);
    const { result } = await editor();
    act(() => result.current.setDraft({ ...result.current.draft, statusText: 'x' }));
    await act(async () => result.current.save());
    expect(result.current.recoveryRequired).toBe(required);
    expect(result.current.error).toBe(failure.message);
  });
});

describe('save checks', () => {
  it.each([
    ['no text and no emoji', { statusText: '  ', emojiUnicode: null }, 'Add status text or an emoji.'],
    ['256 emoji', { statusText: '😀'.repeat(256) }, 'Keep status text to 255 characters or fewer.'],
  ])('refuses %s', async (_label, change, message) => {
    mocked.getOwnStatuses.mockResolvedValue(view([]));
    const { result } = await editor();
    act(() => result.current.setDraft({ ...result.current.draft, ...change }));
    await act(async () => result.current.save());
    expect(result.current.error).toBe(message);
    expect(mocked.createStatus).not.toHaveBeenCalled();
  });

  it('accepts 255 emoji', async () => {
    mocked.getOwnStatuses.mockResolvedValue(view([]));
    mocked.createStatus.mockResolvedValue(view([]));
    const { result } = await editor();
    act(() => result.current.setDraft({ ...result.current.draft, statusText: '😀'.repeat(255) }));
    await act(async () => result.current.save());
    expect(mocked.createStatus).toHaveBeenCalledTimes(1);
  });

  it('a new status cannot be saved with five saved already', async () => {
    mocked.getOwnStatuses.mockResolvedValue(view([1, 2, 3, 4, 5].map((n) => status({ statusId: `s${n}` }))));
    const { result } = await editor();
    expect(result.current.atLimit).toBe(true);
    act(() => result.current.setDraft({ ...result.current.draft, statusText: 'sixth' }));
    await act(async () => result.current.save());
    expect(mocked.createStatus).not.toHaveBeenCalled();
  });
});
