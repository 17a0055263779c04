import React from 'react';
import { View } from 'react-native';

import { Modal } from '@/components/overlays';
import { SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { px, useTheme } from '@/lib/theme';

import { ProfileList } from './ProfileList';
import { useManageAccounts } from './useManageAccounts';

export interface ManageProfilesModalProps {
  isOpen: boolean;
  onClose(): void;
  unreadCounts?: Record<string, number>;
}

function ManageProfilesContent({ onClose, unreadCounts }: Omit<ManageProfilesModalProps, 'isOpen'>) {
  const theme = useTheme();
  const manage = useManageAccounts({ onClose });
  return (
    <>
      <Modal.Header
        title={t('profile:manageProfilesTitle', 'Manage profiles')}
        description={t('profile:manageProfilesDescription', 'Profiles signed in on this device')}
        onClose={onClose}
      />
      <Modal.Body style={{ paddingRight: px(theme.spacing[6]), marginTop: 0 }}>
        <ProfileList manage={manage} unreadCounts={unreadCounts} />
      </Modal.Body>
      <View style={{ height: px(theme.borderWidth.thin), backgroundColor: theme.border.subtle }} />
      <Modal.Footer onConfirm={onClose} confirmButtonProps={{ label: t('profile:done', 'Done') }}>
        <View style={{ flex: 1 }}>
          <SButton
            size="medium"
            variant="ghost"
            intent="primary"
            leftIcon="plus"
            label={t('profile:addProfile', 'Add profile')}
            disabled={manage.busyId !== null || manage.isSwitching}
            onPress={() => void manage.addProfile()}
          />
        </View>
      </Modal.Footer>
    </>
  );
}

/** The manage-profiles dialog, rendered in the protected pages' overlay host. */
export function ManageProfilesModal({ isOpen, onClose, unreadCounts }: ManageProfilesModalProps) {
  return (
    <Modal isOpen={isOpen} onClose={onClose} accessibilityLabel={t('profile:manageProfilesTitle', 'Manage profiles')}>
      <ManageProfilesContent onClose={onClose} unreadCounts={unreadCounts} />
    </Modal>
  );
}
