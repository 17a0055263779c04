import { useMyWorkspaces } from '@/lib/workspaces';

// Scheduled tasks are closed to a user who is blocked in the workspace.

export interface ScheduledTaskAccess {
  canUse: boolean;
  isBlocked: boolean;
  isLoading: boolean;
}

export function useScheduledTaskAccess(workspaceId: string | null | undefined): ScheduledTaskAccess {
  const { data, isLoading } = useMyWorkspaces();
  const workspace = data?.workspaces.find((w) => w.id === workspaceId) as { isBlocked?: boolean } | undefined;
  const isBlocked = workspace?.isBlocked === true;
  return { canUse: !!workspaceId && !isBlocked, isBlocked, isLoading };
}
