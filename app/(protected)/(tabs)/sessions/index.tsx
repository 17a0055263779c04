import { PageTitle } from '@/components/frame/PageTitle';
import { WorkSessionsIndex } from '@/components/Tasks';
import { t } from '@/lib/i18n';

export default function SessionsRoute() {
  return (
    <>
      <PageTitle name={t('sessions.pageTitle', 'Sessions')} />
      <WorkSessionsIndex />
    </>
  );
}
