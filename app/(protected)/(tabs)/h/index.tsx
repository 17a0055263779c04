import { PageTitle } from '@/components/frame/PageTitle';
import { HomeIndexScreen } from '@/components/Layout/HomePanels';
import { t } from '@/lib/i18n';

export default function HomeRoute() {
  return (
    <>
      <PageTitle name={t('home.pageTitle', 'Home')} />
      <HomeIndexScreen />
    </>
  );
}
