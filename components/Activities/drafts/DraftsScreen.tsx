import React from 'react';

import { PageTitle } from '@/components/frame/PageTitle';
import { t } from '@/lib/i18n';

import { DraftsList } from './DraftsList';
import { DraftsSentFrame } from './DraftsSentFrame';

/** /n/drafts and /n/draft: the drafts list in the drafts and sent frame. */
export function DraftsScreen({ path }: { path: string }) {
  return (
    <>
      <PageTitle name={t('drafts.pageTitle', 'Drafts')} />
      <DraftsSentFrame active="drafts">
        <DraftsList path={path} />
      </DraftsSentFrame>
    </>
  );
}
