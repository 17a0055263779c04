import { ComposeView } from '@/components/Chat/compose';
import { PageTitle } from '@/components/frame/PageTitle';
import { t } from '@/lib/i18n';

export default function ComposeRoute() {
  return (
    <>
      <PageTitle name={t('compose.pageTitle', 'New message')} />
      <ComposeView />
    </>
  );
}
