import { NavigationRouteContext } from 'expo-router/react-navigation';
// How a navigator reads its children's states, and a screen its route's state: not re-exported by the router, so
// taken from the navigation library it ships.
import { NavigationBuilderContext } from 'expo-router/build/react-navigation/core/NavigationBuilderContext';
import { NavigationStateContext } from 'expo-router/build/react-navigation/core/NavigationStateContext';
import { use, useLayoutEffect } from 'react';

/**
 * For a layout that holds its navigator back for a while (the sign-in gate's spinner): until the navigator mounts,
 * the route keeps answering for its pages with the state it already carries, read from its address. The router
 * writes the address bar from the states the mounted navigators report; with no answer for this route it drops
 * the route's pages and writes the address of its first screen (a protected page showed as /join while the sign-in
 * check ran, and a reload then landed there).
 *
 * Registered in a layout effect, before any navigator below registers in its own (passive) effect, so the
 * navigator's answer always replaces this one.
 */
export function useHeldRouteState(): void {
  const key = use(NavigationRouteContext)?.key;
  const { addKeyedListener } = use(NavigationBuilderContext);
  // The route's state as its navigator holds it: here the one read from the address.
  const { getState } = use(NavigationStateContext);
  useLayoutEffect(() => {
    if (!key || !addKeyedListener) return;
    return addKeyedListener('getState', key, () => getState() as never);
  }, [addKeyedListener, getState, key]);
}
