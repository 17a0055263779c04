import { confirmExternalLink } from '@/components/overlays';
import { setAppNavigator } from '@/lib/platform';

import { handleMarkdownLink } from './linkPress';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('@/components/overlays', () => ({ confirmExternalLink: jest.fn() }));

const confirm = confirmExternalLink as jest.Mock;
const push = jest.fn();

beforeEach(() => {
  confirm.mockReset();
  push.mockReset();
  setAppNavigator({ push, replace: jest.fn() });
});

describe('handleMarkdownLink', () => {
  it.each([
    ['an external link asks first', 'https://a.com/x', ['https://a.com/x'], []],
    ['a citation opens its target without the mark', `citation://open?url=${encodeURIComponent('https://a.com/p?__qm_citation=1')}`, ['https://a.com/p'], []],
    ['a bare citation host and key', `open?url=${encodeURIComponent('https://a.com/')}`, ['https://a.com/'], []],
    ['a citation to javascript opens nothing', 'citation://open?url=javascript%3Aalert(1)', [], []],
    ['a mention does nothing here', 'mention://u1?type=user', [], []],
    ['javascript does nothing', 'javascript:alert(1)', [], []],
    ['an app route navigates', '/r/room1', [], ['/r/room1']],
  ])('%s', (_name, url, confirmed, pushed) => {
    handleMarkdownLink(url);
    expect(confirm.mock.calls.map((c) => c[0])).toEqual(confirmed);
    expect(push.mock.calls.map((c) => c[0])).toEqual(pushed);
  });

  it('opens the files panel with what the link names', () => {
    const open = jest.fn();
    handleMarkdownLink('/r/room1?attachmentId=a1&revisionId=r2&attachmentIndex=3&path=%2Fdocs&drive=d', open);
    expect(open).toHaveBeenCalledWith({ roomId: 'room1', attachmentId: 'a1', revisionId: 'r2', attachmentIndex: 3, path: '/docs', drive: 'd' });
    expect(push).not.toHaveBeenCalled();
  });
});
