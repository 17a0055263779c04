import { SCHEDULED_ROUTE, SCHEDULED_TASKS_ROUTE } from '@/lib/routes';

// The selection of the scheduled-task screens lives in the route, so that links, reloads and the redirect between
// /tasks and /scheduled keep it.

export const SCHEDULED_ROUTE_PARAM_KEYS = ['scheduledChannelId', 'scheduledTaskId', 'scheduledWorkspaceId', 'scheduledTaskTab', 'scheduledRunAt'] as const;
export type ScheduledRouteParamKey = (typeof SCHEDULED_ROUTE_PARAM_KEYS)[number];

export type ScheduledTaskTab = 'task' | 'runs';

export interface ScheduledRouteParams {
  scheduledChannelId?: string;
  scheduledTaskId?: string;
  scheduledWorkspaceId?: string;
  scheduledTaskTab?: ScheduledTaskTab;
  scheduledRunAt?: string;
}

type RawParams = Readonly<Record<string, string | string[] | undefined>>;

const first = (value: string | string[] | undefined): string | undefined => {
  const one = Array.isArray(value) ? value[0] : value;
  return typeof one === 'string' && one !== '' ? one : undefined;
};

/** The screens' parameters out of the router's, dropping empty and unknown values. */
export function readScheduledRouteParams(raw: RawParams): ScheduledRouteParams {
  const out: ScheduledRouteParams = {};
  for (const key of SCHEDULED_ROUTE_PARAM_KEYS) {
    const value = first(raw[key]);
    if (value === undefined) continue;
    if (key === 'scheduledTaskTab') {
      if (value === 'task' || value === 'runs') out.scheduledTaskTab = value;
    } else {
      out[key] = value;
    }
  }
  return out;
}

/** A screen's href with the given parameters, in their fixed order. */
export function scheduledHref(route: string, params: ScheduledRouteParams): string {
  const query = new URLSearchParams();
  for (const key of SCHEDULED_ROUTE_PARAM_KEYS) {
    const value = params[key];
    if (value) query.set(key, value);
  }
  const text = query.toString();
  return text ? `${route}?${text}` : route;
}

/** The screen the flag asks for. */
export const scheduledScreenRoute = (v2: boolean): string => (v2 ? SCHEDULED_TASKS_ROUTE : SCHEDULED_ROUTE);

/**
 * Where a visit to `route` belongs: null when it is the right screen for the flag, else the other screen with the
 * same parameters.
 */
export function scheduledRedirect(route: string, v2: boolean, raw: RawParams): string | null {
  const wanted = scheduledScreenRoute(v2);
  if (route === wanted) return null;
  return scheduledHref(wanted, readScheduledRouteParams(raw));
}

/** The link of one task (optionally one of its runs) on the screen the flag picks. */
export function scheduledTaskHref(v2: boolean, workspaceId: string, taskId: string, extra: Pick<ScheduledRouteParams, 'scheduledTaskTab' | 'scheduledRunAt' | 'scheduledChannelId'> = {}): string {
  return scheduledHref(scheduledScreenRoute(v2), { ...extra, scheduledWorkspaceId: workspaceId, scheduledTaskId: taskId });
}

/** The room action "Tasks": the scheduled tasks of one room. */
export const roomScheduledTasksHref = (v2: boolean, channelId: string): string => scheduledHref(scheduledScreenRoute(v2), { scheduledChannelId: channelId });
