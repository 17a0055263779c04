import { useRouter } from 'expo-router';
import React, { useState } from 'react';
import { View } from 'react-native';

import { useOpenNewDM } from '@/components/Chat/dm';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { DropdownMenu, type MenuItem } from '@/components/overlays';
import { CreateTaskDialog, scheduledTaskHref } from '@/components/ScheduledTasks';
import { useEnableScheduledTasksV2 } from '@/lib/flags';
import { t } from '@/lib/i18n';
import { COMPOSE_TAB_ROUTE, getHomeRoute } from '@/lib/routes';
import { useScheduledTaskAccess } from '@/lib/scheduled-tasks';
import { px, useTheme } from '@/lib/theme';

import { CreateChannelDialog } from './CreateChannelDialog';
import type { HomeScope } from './homeConfig';

export type CreationType = 'thread' | 'slides' | 'document' | 'artifact';

/** What the scheduling entries open: an agent task, or a plain message posted once. */
type Scheduling = 'task' | 'message';

/** The list's create button: new thread, channel, direct message, and the creation shortcuts of the compose view. */
export function CreateMenu({ scope, small, floating = false, listIsNew = false }: { scope: HomeScope; small: boolean; floating?: boolean; listIsNew?: boolean }) {
  const theme = useTheme();
  const router = useRouter();
  const openNewDM = useOpenNewDM();
  const [creatingChannel, setCreatingChannel] = useState(false);
  const [scheduling, setScheduling] = useState<Scheduling | null>(null);
  const { workspace } = useActiveWorkspace();
  const workspaceId = workspace?.id;
  const access = useScheduledTaskAccess(workspaceId);
  const v2 = useEnableScheduledTasksV2();

  const compose = (creationType: CreationType, tab = 'home') =>
    router.push(getHomeRoute(tab, { creationType }) as never);

  const items: MenuItem[] = [
    {
      kind: 'default',
      key: 'new-thread',
      label: t('home.create.newThread', 'New thread'),
      icon: 'threads',
      onSelect: () => (small ? router.push(COMPOSE_TAB_ROUTE as never) : compose('thread', scope === 'threads' ? 'threads' : 'home')),
    },
    { kind: 'default', key: 'new-channel', label: t('home.create.newChannel', 'New channel'), icon: 'hash', onSelect: () => setCreatingChannel(true) },
    {
      kind: 'default',
      key: 'new-dm',
      // Both open the landing direct message; a list without rooms yet starts its first one.
      label: listIsNew ? t('home.create.newDm', 'New DM') : t('home.create.sendDm', 'Send DM'),
      icon: 'message-dots-circle',
      onSelect: () => void openNewDM(small ? scope : 'dms'),
    },
    { kind: 'default', key: 'scheduled-task', label: t('home.create.scheduledTask', 'Scheduled task'), icon: 'clock', disabled: !access.canUse, onSelect: () => setScheduling('task') },
    ...(v2
      ? [{ kind: 'default', key: 'scheduled-message', label: t('home.create.scheduledMessage', 'Scheduled message'), icon: 'calendar', disabled: !access.canUse, onSelect: () => setScheduling('message') } satisfies MenuItem]
      : []),
    { kind: 'default', key: 'new-slides', label: t('home.create.newSlides', 'New slide deck'), icon: 'powerpoint-file', onSelect: () => compose('slides') },
    { kind: 'default', key: 'new-document', label: t('home.create.newDocument', 'New document'), icon: 'text-file', onSelect: () => compose('document') },
    { kind: 'default', key: 'new-artifact', label: t('home.create.newArtifact', 'New artifact'), icon: 'code-file', onSelect: () => compose('artifact') },
  ];

  // The floating button of phones offers the first three and, with access, scheduling.
  const shown: MenuItem[] = floating
    ? [
        ...items.slice(0, 3),
        ...(access.canUse ? [{ kind: 'default', key: 'scheduled', label: t('home.create.scheduled', 'Scheduled'), icon: 'clock', onSelect: () => setScheduling('task') } satisfies MenuItem] : []),
      ]
    : items;
  const trigger = floating ? (
    <View testID="home-create-floating" style={{ width: 52, height: 52, borderRadius: 26, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.blue[60] }}>
      <Icon name="edit-2" size="medium" color={theme.white} />
    </View>
  ) : (
    <View testID="home-create" style={{ width: 28, height: 28, borderRadius: px(theme.borderRadius.small), alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[10] }}>
      <Icon name="edit-2" size="small" color={theme.primary} />
    </View>
  );

  return (
    <>
      <DropdownMenu items={shown} align="end" side={floating ? 'top' : 'bottom'} accessibilityLabel={t('home.create.menu', 'Create')} trigger={trigger} />
      {creatingChannel ? (
        <CreateChannelDialog
          onClose={() => setCreatingChannel(false)}
          onCreated={(room) => {
            setCreatingChannel(false);
            router.push(getHomeRoute('channels', { roomId: room.id }) as never);
          }}
        />
      ) : null}
      {scheduling && workspaceId ? (
        <CreateTaskDialog
          workspaceId={workspaceId}
          storageKey={`home:${scheduling}`}
          once={scheduling === 'message'}
          message={scheduling === 'message' ? { delivery: 'message_only', kind: 'message' } : { delivery: 'agent_output', kind: 'task' }}
          onClose={() => setScheduling(null)}
          onCreated={(task) => router.push(scheduledTaskHref(v2, workspaceId, task.taskId) as never)}
        />
      ) : null}
    </>
  );
}
