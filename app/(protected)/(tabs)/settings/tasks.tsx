import { Redirect } from 'expo-router';

import { SCHEDULED_TASKS_ROUTE } from '@/lib/routes';

// Scheduled tasks live on their own tab now; old links to the settings page land there.
export default function SettingsTasksRedirect() {
  return <Redirect href={SCHEDULED_TASKS_ROUTE as never} />;
}
