import { useLocalSearchParams } from 'expo-router';

import { NotificationTaskScreen } from '@/components/Activities';

const one = (value: string | string[] | undefined) => (Array.isArray(value) ? value[0] : value) || null;

export default function NotificationTaskRoute() {
  const raw = useLocalSearchParams<Record<string, string | string[]>>();
  return (
    <NotificationTaskScreen
      notificationId={one(raw.notificationId) ?? ''}
      workspaceId={one(raw.workspaceId) ?? ''}
      taskId={one(raw.taskId) ?? ''}
      channelId={one(raw.channelId)}
      sessionId={one(raw.sessionId)}
      notifiedAt={one(raw.notifiedAt)}
      inputId={one(raw.inputId)}
    />
  );
}
