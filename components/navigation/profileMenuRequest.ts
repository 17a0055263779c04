import { proxy, useSnapshot } from 'valtio';

// A screen that hands the user over to the profile menu (the profile page on a wide window) asks for it here; the
// rail's profile button opens its menu as soon as it is on screen and takes the request.
const request = proxy({ pending: false });

export function requestProfileMenu(): void {
  request.pending = true;
}

export function clearProfileMenuRequest(): void {
  request.pending = false;
}

export function useProfileMenuRequested(): boolean {
  return useSnapshot(request, { sync: true }).pending;
}
