import { PageTitle } from '@/components/frame/PageTitle';
import { HomeEmptyState, HomeRoomListScreen } from '@/components/Layout/HomePanels';
import { t } from '@/lib/i18n';
import { useScreenSm } from '@/lib/theme';

export default function HomeRoute() {
  const small = useScreenSm();
  return (
    <>
      <PageTitle name={t('home.pageTitle', 'Home')} />
      {small ? <HomeRoomListScreen /> : <HomeEmptyState />}
    </>
  );
}
