import { FollowedThreadsList } from '@/components/Chat/replies/FollowedThreadsList';
import { PageTitle } from '@/components/frame/PageTitle';
import { t } from '@/lib/i18n';

export default function AllRepliesRoute() {
  return (
    <>
      <PageTitle name={t('allReplies.pageTitle', 'Replies')} />
      <FollowedThreadsList />
    </>
  );
}
