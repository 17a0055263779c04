import React, { createContext, useContext, useEffect, type ReactNode } from 'react';

import { ActiveWorkspaceIdStore } from '@/lib/storage';
import { useMyWorkspaces, type WorkspaceSummary } from '@/lib/workspaces';

export type { WorkspaceSummary };

interface ActiveWorkspaceValue {
  workspace?: WorkspaceSummary;
  isLoading: boolean;
}

const ActiveWorkspaceContext = createContext<ActiveWorkspaceValue>({ isLoading: true });

/** The signed-in user's workspace list; the one the service names active is remembered for the realtime gateway. */
export function ActiveWorkspaceProvider({ children }: { children?: ReactNode }) {
  const query = useMyWorkspaces();
  const data = query.data;
  let storedId: string | undefined;
  try {
    storedId = ActiveWorkspaceIdStore.getItem();
  } catch {
    storedId = undefined;
  }
  const workspace = data?.workspaces.find((w) => w.id === storedId) ?? data?.workspaces.find((w) => w.id === data.activeWorkspaceId) ?? data?.workspaces[0];
  useEffect(() => {
    if (!workspace || workspace.id === storedId) return;
    try {
      ActiveWorkspaceIdStore.setItem(workspace.id);
    } catch {
      // no signed-in user scope yet
    }
  }, [storedId, workspace]);
  return <ActiveWorkspaceContext.Provider value={{ workspace, isLoading: query.isLoading }}>{children}</ActiveWorkspaceContext.Provider>;
}

export function useActiveWorkspace(): ActiveWorkspaceValue {
  return useContext(ActiveWorkspaceContext);
}
