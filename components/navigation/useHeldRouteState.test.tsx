import { act, render } from '@testing-library/react';
import {
  BaseNavigationContainer,
  createNavigationContainerRef,
  createNavigatorFactory,
  StackRouter,
  useNavigationBuilder,
  type NavigationState,
  type PartialState,
} from 'expo-router/react-navigation';
import React, { useState } from 'react';

import { useHeldRouteState } from './useHeldRouteState';

// A bare navigator of the navigation library the router ships: it renders its focused screen.
function BareNavigator({ children, initialRouteName }: { children: React.ReactNode; initialRouteName?: string }) {
  const { state, descriptors, NavigationContent } = useNavigationBuilder(StackRouter, { children, initialRouteName });
  return <NavigationContent>{descriptors[state.routes[state.index].key].render()}</NavigationContent>;
}
const { Navigator, Screen } = createNavigatorFactory(BareNavigator)();

const Page = () => null;
let openGate: () => void = () => undefined;

// A layout that holds its navigator back until its gate opens, as the sign-in gate does while the check runs.
function makeGatedLayout(keepsRoute: boolean, startsOpen = false) {
  return function GatedLayout() {
    if (keepsRoute) useHeldRouteState(); // eslint-disable-line react-hooks/rules-of-hooks -- fixed per layout
    const [open, setOpen] = useState(startsOpen);
    openGate = () => setOpen(true);
    if (!open) return null;
    return (
      <Navigator initialRouteName="home">
        <Screen name="home" component={Page} />
        <Screen name="account" component={Page} />
      </Navigator>
    );
  };
}

// Opened at the address of the "account" page inside the gated layout.
const opened: PartialState<NavigationState> = {
  routes: [{ name: 'gated', state: { routes: [{ name: 'account' }] } }],
};

function focusedPath(state: NavigationState | undefined): string[] {
  const names: string[] = [];
  let current = state as { index?: number; routes: { name: string; state?: unknown }[] } | undefined;
  while (current) {
    const route = current.routes[current.index ?? current.routes.length - 1];
    names.push(route.name);
    current = route.state as typeof current;
  }
  return names;
}

function mount(keepsRoute: boolean, startsOpen = false) {
  const ref = createNavigationContainerRef();
  const GatedLayout = makeGatedLayout(keepsRoute, startsOpen);
  const Root = () => (
    <Navigator>
      <Screen name="gated" component={GatedLayout} />
      <Screen name="other" component={Page} />
    </Navigator>
  );
  render(
    <BaseNavigationContainer ref={ref} initialState={opened}>
      <Root />
    </BaseNavigationContainer>,
  );
  return ref;
}

describe('useHeldRouteState', () => {
  it('keeps the held navigator’s page in the reported state, and hands over to the navigator once it mounts', () => {
    // Without it the library reports the gated route without its page: the address would lose "account".
    expect(focusedPath(mount(false).getRootState())).toEqual(['gated']);

    const ref = mount(true);
    expect(focusedPath(ref.getRootState())).toEqual(['gated', 'account']);

    act(() => openGate());
    const state = ref.getRootState();
    expect(focusedPath(state)).toEqual(['gated', 'account']);
    // The navigator's own state now: complete, no longer the partial one read from the address.
    const nested = state.routes[0].state as NavigationState;
    expect(nested.stale).toBe(false);
    expect(nested.routeNames).toEqual(['home', 'account']);
  });

  it('never stands in for a navigator that mounts with it', () => {
    const nested = mount(true, true).getRootState().routes[0].state as NavigationState;
    expect(focusedPath(nested)).toEqual(['account']);
    expect([nested.stale, nested.routeNames]).toEqual([false, ['home', 'account']]);
  });
});
