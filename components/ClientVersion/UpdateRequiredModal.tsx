import React from 'react';
import { View } from 'react-native';

import { Body, Caption, SButton, Title } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { useClientVersion } from '@/lib/client-version';
import { t } from '@/lib/i18n';
import { useOptionalAuthState } from '@/lib/identity';
import { px, useTheme } from '@/lib/theme';

const KEY = 'components.updateRequiredModal';

function UpdateRequiredDialog() {
  const theme = useTheme();
  const { isUpdateRequired, currentVersion, minSupportedVersion, handleUpdate } = useClientVersion();
  const bothKnown = !!currentVersion && !!minSupportedVersion;
  return (
    <Modal isOpen={isUpdateRequired} dismissible={false} accessibilityLabel={t(`${KEY}.title`, 'Update required')}>
      {/* No close control: the only way on is the update. */}
      <Modal.Body>
        <View style={{ gap: px(theme.spacing[2]) }}>
          <Title size="medium" weight="semibold">
            {t(`${KEY}.title`, 'Update required')}
          </Title>
          <Body intent="secondary">
            {t(`${KEY}.description`, 'A new version of Corvessa is available. Please update to continue using the app.')}
          </Body>
          {bothKnown ? (
            <View>
              <Caption>{t(`${KEY}.currentVersion`, 'Current version: {{version}}', { version: currentVersion })}</Caption>
              <Caption>{t(`${KEY}.requiredVersion`, 'Required version: {{version}}', { version: minSupportedVersion })}</Caption>
            </View>
          ) : null}
        </View>
      </Modal.Body>
      <Modal.Footer>
        <SButton size="medium" intent="primary" label={t(`${KEY}.updateNow`, 'Update now')} onPress={() => void handleUpdate()} />
      </Modal.Footer>
    </Modal>
  );
}

// Mounted anew whenever the user signs in or out.
export function UpdateRequiredModal() {
  const auth = useOptionalAuthState();
  const signedIn = !!auth?.isAuthenticated;
  return <UpdateRequiredDialog key={signedIn ? 'signed-in' : 'signed-out'} />;
}
