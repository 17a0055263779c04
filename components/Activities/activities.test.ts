import { FetchError } from '@/lib/api';
import { ERoomMain } from '@/lib/routes';

import { draftAttachmentRoute, draftRoute } from './drafts/openDraft';
import { openNotificationId } from './ActivitiesList';
import { endReachedAction, listIdentity, type PagingState } from './listPaging';
import { notificationPreviewText } from './preview';
import { activitiesSectionOf, leavesForListOnScopeChange } from './sections';

const idle: PagingState = { hasNextPage: true, isFetchingNextPage: false, isFetchNextPageError: false, isFetching: false, error: null };

describe('the activities list asks for its next page', () => {
  it.each<[string, Partial<PagingState>, ReturnType<typeof endReachedAction>]>([
    ['when idle with a next page', {}, 'fetch'],
    ['later, when the list is refetching', { isFetching: true }, 'hold'],
    ['never without a next page', { hasNextPage: false }, 'none'],
    ['never while one loads', { isFetchingNextPage: true, isFetching: true }, 'none'],
    ['never after a failed next page', { isFetchNextPageError: true }, 'none'],
    ['never when the data is gone', { error: new FetchError('gone', { statusCode: 404 }) }, 'none'],
  ])('%s', (_what, change, expected) => {
    expect(endReachedAction({ ...idle, ...change })).toBe(expected);
  });

  it('holds a request under the list identity of user, workspace, tab and read filter', () => {
    expect(listIdentity('u1', 'w1', 'all', true)).toBe('u1:w1:all:unread');
    expect(listIdentity('u1', 'w1', 'all', false)).not.toBe(listIdentity('u1', 'w2', 'all', false));
  });
});

describe('the open notification of a route', () => {
  it.each([
    ['/n/abc/r/room-1', 'abc'],
    ['/n/a%20b/task/w1/t1', 'a b'],
    ['/n/replies/r/room-1', undefined],
    ['/n/r/room-1', undefined],
    ['/n', undefined],
    ['/n/drafts', undefined],
  ])('%s -> %s', (pathname, id) => {
    expect(openNotificationId(pathname)).toBe(id);
  });
});

it('a preview shows stored mentions as their label', () => {
  expect(notificationPreviewText('Hi {@}[Ann Lee](u-1),\n see {#}[general](c-1)')).toBe('Hi @Ann Lee, see #general');
  expect(notificationPreviewText(undefined)).toBe('');
});

describe('where a draft opens', () => {
  const entry = { roomId: 'room-1', threadRootId: null, local: null };
  const query = (route: string) => new URLSearchParams(route.split('?')[1]);

  it('a room draft opens its room on the activities tab, returning to the list', () => {
    const route = draftRoute(entry, { returnTo: '/n/drafts', small: false, isLandingThread: false });
    expect(route.startsWith('/n/r/room-1?')).toBe(true);
    expect(query(route).get('returnTo')).toBe('/n/drafts');
    expect(query(route).get('main')).toBe('');
  });

  it('a thread draft opens with its thread', () => {
    const route = draftRoute({ ...entry, threadRootId: 'root-1' }, { returnTo: '/n/draft', small: true, isLandingThread: false });
    expect(query(route).get('threadRootId')).toBe('root-1');
    expect(query(route).get('main')).toBe(ERoomMain.Replies);
  });

  it('the landing thread draft opens the compose view with its creation type', () => {
    const local = { message: 'x', attachments: {}, creationType: 'slides' } as never;
    expect(draftRoute({ ...entry, local }, { returnTo: '/n/drafts', small: true, isLandingThread: true })).toBe('/compose');
    expect(query(draftRoute({ ...entry, local }, { returnTo: '/n/drafts', small: false, isLandingThread: true })).get('creationType')).toBe('slides');
  });

  it('an attachment opens the files panel on the local attachments at its index', () => {
    const local = { message: '', attachments: { '/a.pdf': { filename: 'a.pdf', path: '/a.pdf', type: 'file' }, '/b.png': { filename: 'b.png', path: '/b.png', type: 'file' } } } as never;
    const q = query(draftAttachmentRoute({ ...entry, local }, 1, '/n/drafts'));
    expect(q.get('panel')).toBe('files');
    expect(q.getAll('attachments')).toEqual(['/a.pdf', '/b.png']);
    expect(q.get('attachmentIndex')).toBe('1');
  });
});

describe('the sections of the Activities tab', () => {
  it.each([
    ['/n', 'activities', false],
    ['/n/draft', 'drafts', true],
    ['/n/drafts', 'drafts', true],
    ['/n/sent', 'sent', true],
    ['/n/replies', 'replies', true],
    ['/n/replies/r/room-1', undefined, true],
    ['/n/r/room-1', undefined, true],
    ['/n/abc/r/room-1', undefined, true],
    ['/n/abc/task/w/t', undefined, true],
  ])('%s is %s and a scope change there returns to the list: %s', (pathname, section, leaves) => {
    expect(activitiesSectionOf(pathname)).toBe(section);
    expect(leavesForListOnScopeChange(pathname)).toBe(leaves);
  });
});
