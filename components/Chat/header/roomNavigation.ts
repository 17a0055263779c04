import { roomScheduledTasksHref } from '@/components/ScheduledTasks';
import { ERoomPanel, SESSIONS_ROUTE } from '@/lib/routes';

// Where the room menu's "Tasks" and "Sessions" lead: the room's side panel when this client has it, else the
// screen that lists them. Nothing for a room the user has not joined (or not yet known), or for a new direct
// message that is still choosing its recipients.

export type RoomNavigationTarget = { kind: 'panel'; panel: ERoomPanel } | { kind: 'route'; href: string };

export interface RoomNavigationFacts {
  roomId: string;
  /** The room's meta says the user is a member (unknown while it loads). */
  isMember: boolean | undefined;
  isNewDmPlaceholder: boolean;
  /** The workspace lets this user use scheduled tasks (known and not blocked). */
  scheduledTaskAccess: boolean;
  /** The redesigned scheduled tasks are on; without them "Tasks" is the /scheduled page filtered to the room. */
  scheduledTasksV2: boolean;
  availablePanels: readonly ERoomPanel[];
}

const openable = (facts: RoomNavigationFacts) => facts.isMember === true && !facts.isNewDmPlaceholder;

/** "New scheduled task" and "Tasks" share this condition. */
export const canUseRoomScheduledTasks = (facts: RoomNavigationFacts): boolean => openable(facts) && facts.scheduledTaskAccess;

export function roomTasksTarget(facts: RoomNavigationFacts): RoomNavigationTarget | null {
  if (!canUseRoomScheduledTasks(facts)) return null;
  if (facts.scheduledTasksV2 && facts.availablePanels.includes(ERoomPanel.Tasks)) return { kind: 'panel', panel: ERoomPanel.Tasks };
  return { kind: 'route', href: roomScheduledTasksHref(facts.scheduledTasksV2, facts.roomId) };
}

export function roomSessionsTarget(facts: RoomNavigationFacts): RoomNavigationTarget | null {
  if (!openable(facts)) return null;
  if (facts.availablePanels.includes(ERoomPanel.Sessions)) return { kind: 'panel', panel: ERoomPanel.Sessions };
  return { kind: 'route', href: SESSIONS_ROUTE };
}

/** The route's panel after choosing `panel` from the menu: a second choice closes it. */
export const toggledPanel = (open: ERoomPanel | null | undefined, panel: ERoomPanel): ERoomPanel | '' => (open === panel ? '' : panel);
