import { render } from '@testing-library/react';
import React from 'react';

import { APPLE_SMART_BANNER_META, syncAppleSmartBanner } from '@/lib/routes';

import { useAppleSmartBannerSync } from './smartBannerSync';

let mockPathname = '/h';
jest.mock('expo-router', () => ({ usePathname: () => mockPathname, useGlobalSearchParams: () => ({}) }));

const meta = () => document.head.querySelectorAll<HTMLMetaElement>(`meta[name="${APPLE_SMART_BANNER_META}"]`);
const at = (pathname: string, hostname = 'localhost', search = '') => ({ hostname, origin: `http://${hostname}:3000`, pathname, search });

afterEach(() => meta().forEach((m) => m.remove()));

describe('store-banner meta', () => {
  it.each([
    ['adds it on a service host', at('/h/r1', 'localhost', '?x=1'), 'app-id=123, app-argument=http://localhost:3000/h/r1?x=1'],
    ['leaves it out on another host', at('/h', 'corvessa.local'), null],
    ['leaves it out on a web-only route', at('/connect/microsoft'), null],
  ])('%s', (_case, location, expected) => {
    syncAppleSmartBanner(document, location, '123');
    expect(meta()[0]?.content ?? null).toBe(expected);
  });

  it('updates the one meta on a route change, removes it on a web-only route, and never adds one without a store id', () => {
    syncAppleSmartBanner(document, at('/h'), '123');
    syncAppleSmartBanner(document, at('/n'), '123');
    expect([...meta()].map((m) => m.content)).toEqual(['app-id=123, app-argument=http://localhost:3000/n']);
    syncAppleSmartBanner(document, at('/evidence/r/s'), '123');
    expect(meta()).toHaveLength(0);
    syncAppleSmartBanner(document, at('/h'), '');
    expect(meta()).toHaveLength(0);
  });

  it('follows the route from the root body', () => {
    function Root() {
      useAppleSmartBannerSync('123');
      return null;
    }
    window.history.replaceState(null, '', '/h');
    mockPathname = '/h';
    const view = render(<Root />);
    expect(meta()[0]?.content).toBe(`app-id=123, app-argument=${window.location.origin}/h`);
    window.history.replaceState(null, '', '/connect/microsoft');
    mockPathname = '/connect/microsoft';
    view.rerender(<Root />);
    expect(meta()).toHaveLength(0);
  });
});
