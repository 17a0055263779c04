// Which part of the Activities tab a path shows; the panel's links and scopes follow it.

export type ActivitiesSection = 'activities' | 'drafts' | 'sent' | 'replies';

export function activitiesSectionOf(pathname: string): ActivitiesSection | undefined {
  const path = pathname.replace(/\/+$/, '') || '/';
  if (path === '/n') return 'activities';
  if (path === '/n/draft' || path === '/n/drafts') return 'drafts';
  if (path === '/n/sent') return 'sent';
  if (path === '/n/replies') return 'replies';
  return undefined;
}

// The pages under /n that a scope change leaves for the list itself: a section other than the list, or a room.
export function leavesForListOnScopeChange(pathname: string): boolean {
  const section = activitiesSectionOf(pathname);
  if (section) return section !== 'activities';
  return /^\/n\/(replies\/r|r)\/|^\/n\/[^/]+\/(r|task)\//.test(pathname);
}
