import { useRouter } from 'expo-router';
import React, { useState } from 'react';
import { View } from 'react-native';

import { useOpenNewDM } from '@/components/Chat/dm';
import { Icon } from '@/components/kit/icons';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { t } from '@/lib/i18n';
import { COMPOSE_TAB_ROUTE, HOME_ROUTE, homeRoomRoute } from '@/lib/routes';
import { px, useTheme } from '@/lib/theme';

import { CreateChannelDialog } from './CreateChannelDialog';
import type { HomeScope } from './homeConfig';

export type CreationType = 'thread' | 'slides' | 'document' | 'artifact';

/** The list's create button: new thread, channel, direct message, and the creation shortcuts of the compose view. */
export function CreateMenu({ scope, small }: { scope: HomeScope; small: boolean }) {
  const theme = useTheme();
  const router = useRouter();
  const openNewDM = useOpenNewDM();
  const [creatingChannel, setCreatingChannel] = useState(false);

  const compose = (creationType: CreationType, tab = 'home') =>
    router.push({ pathname: HOME_ROUTE, params: { creationType, tab } } as never);

  const items: MenuItem[] = [
    {
      kind: 'default',
      key: 'new-thread',
      label: t('home.create.newThread', 'New thread'),
      icon: 'threads',
      onSelect: () => (small ? router.push(COMPOSE_TAB_ROUTE as never) : compose('thread', scope === 'threads' ? 'threads' : 'home')),
    },
    { kind: 'default', key: 'new-channel', label: t('home.create.newChannel', 'New channel'), icon: 'hash', onSelect: () => setCreatingChannel(true) },
    { kind: 'default', key: 'new-dm', label: t('home.create.newDm', 'New DM'), icon: 'message-dots-circle', onSelect: () => void openNewDM(small ? scope : 'dms') },
    // Scheduled tasks are not offered in this workspace yet.
    { kind: 'default', key: 'scheduled-task', label: t('home.create.scheduledTask', 'Scheduled task'), icon: 'clock', disabled: true },
    { kind: 'default', key: 'new-slides', label: t('home.create.newSlides', 'New slide deck'), icon: 'powerpoint-file', onSelect: () => compose('slides') },
    { kind: 'default', key: 'new-document', label: t('home.create.newDocument', 'New document'), icon: 'text-file', onSelect: () => compose('document') },
    { kind: 'default', key: 'new-artifact', label: t('home.create.newArtifact', 'New artifact'), icon: 'code-file', onSelect: () => compose('artifact') },
  ];

  return (
    <>
      <DropdownMenu
        items={items}
        align="end"
        accessibilityLabel={t('home.create.menu', 'Create')}
        trigger={
          <View testID="home-create" style={{ width: 28, height: 28, borderRadius: px(theme.borderRadius.small), alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[10] }}>
            <Icon name="edit-2" size="small" color={theme.primary} />
          </View>
        }
      />
      {creatingChannel ? (
        <CreateChannelDialog
          onClose={() => setCreatingChannel(false)}
          onCreated={(room) => {
            setCreatingChannel(false);
            router.push(homeRoomRoute(room.id, 'channels') as never);
          }}
        />
      ) : null}
    </>
  );
}
