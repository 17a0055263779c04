import { PageTitle } from '@/components/frame/PageTitle';
import { TaskList } from '@/components/Tasks';
import { t } from '@/lib/i18n';

export default function TasksRoute() {
  return (
    <>
      <PageTitle name={t('tasks.pageTitle', 'Tasks')} />
      <TaskList />
    </>
  );
}
