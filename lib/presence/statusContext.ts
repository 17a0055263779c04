import { createContext, useContext } from 'react';

import type { UserStatus } from './types';

export interface UserStatusContextValue {
  statuses: Record<string, UserStatus | null>;
  isLoading: boolean;
  registerStatus(userId: string, refresh?: boolean): void;
  unregisterStatus(userId: string): void;
  refreshStatuses(): Promise<void>;
}

export const UserStatusContext = createContext<UserStatusContextValue | null>(null);

export function useUserStatusContext(): UserStatusContextValue {
  const value = useContext(UserStatusContext);
  if (!value) throw new Error('useUserStatusContext must be used inside UserStatusProvider');
  return value;
}
