import { ScheduledRouteGate, TasksScreen } from '@/components/ScheduledTasks';
import { SCHEDULED_TASKS_ROUTE } from '@/lib/routes';

export default function ScheduledTasksRoute() {
  return (
    <ScheduledRouteGate route={SCHEDULED_TASKS_ROUTE}>
      <TasksScreen variant="tasks" />
    </ScheduledRouteGate>
  );
}
