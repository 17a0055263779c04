import React, { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';

import { Modal } from '@/components/overlays';
import { px, useTheme } from '@/lib/theme';

import { UserProfileCard } from './UserProfileCard';

export interface UserProfileTarget {
  userId: string;
  roomId?: string;
  name?: string;
  picture?: string | null;
}

interface UserProfileValue {
  openUserProfile(target: UserProfileTarget): void;
  closeUserProfile(): void;
}

const UserProfileContext = createContext<UserProfileValue | null>(null);

/** Any screen can open a person's profile; it shows in one modal above the application. */
export function UserProfileProvider({ children }: { children?: ReactNode }) {
  const theme = useTheme();
  const [target, setTarget] = useState<UserProfileTarget | null>(null);
  const closeUserProfile = useCallback(() => setTarget(null), []);
  const value = useMemo(() => ({ openUserProfile: setTarget, closeUserProfile }), [closeUserProfile]);
  return (
    <UserProfileContext.Provider value={value}>
      {children}
      <Modal isOpen={!!target} onClose={closeUserProfile} containerStyles={{ width: px(theme.containerWidth.xsmallplus) }} accessibilityLabel={target?.name}>
        <Modal.Header onClose={closeUserProfile} />
        <Modal.Body>
          {target ? <UserProfileCard key={`${target.userId}:${target.roomId ?? ''}`} target={target} onClose={closeUserProfile} /> : null}
        </Modal.Body>
      </Modal>
    </UserProfileContext.Provider>
  );
}

/** The profile opener where one is mounted; views that also render outside the signed-in app get nothing. */
export function useOptionalUserProfile(): UserProfileValue | null {
  return useContext(UserProfileContext);
}

export function useUserProfile(): UserProfileValue {
  const value = useContext(UserProfileContext);
  if (!value) throw new Error('useUserProfile must be used inside UserProfileProvider');
  return value;
}
