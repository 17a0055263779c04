import { DraftsSentFrame } from '@/components/Activities';
import { PageTitle } from '@/components/frame/PageTitle';
import { SentList } from '@/components/Tasks';
import { t } from '@/lib/i18n';

export default function SentMessagesRoute() {
  return (
    <>
      <PageTitle name={t('drafts.sentTitle', 'Sent')} />
      <DraftsSentFrame active="sent">
        <SentList />
      </DraftsSentFrame>
    </>
  );
}
