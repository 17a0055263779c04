import { ScheduledRouteGate, TasksScreen } from '@/components/ScheduledTasks';
import { SCHEDULED_ROUTE } from '@/lib/routes';

export default function ScheduledRoute() {
  return (
    <ScheduledRouteGate route={SCHEDULED_ROUTE}>
      <TasksScreen variant="scheduled" />
    </ScheduledRouteGate>
  );
}
