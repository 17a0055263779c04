import React, { createContext, useCallback, useContext, useMemo, useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { Modal } from '@/components/overlays';
import { Title, UserAvatar } from '@/components/kit';
import { px, useTheme } from '@/lib/theme';

import { resolveAvatarUri } from '@/lib/api';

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
          <View style={{ alignItems: 'center', gap: px(theme.spacing[3]) }}>
            <UserAvatar size="xlarge" name={target?.name} picture={resolveAvatarUri(target?.picture)} />
            {target?.name ? <Title center>{target.name}</Title> : null}
          </View>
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
