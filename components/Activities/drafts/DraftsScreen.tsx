import React from 'react';

import { PageTitle } from '@/components/frame/PageTitle';
import { t } from '@/lib/i18n';

/** /n/drafts and /n/draft: the page's title; the list itself is the drafts layer above the Activities stack. */
export function DraftsScreen() {
  return <PageTitle name={t('drafts.pageTitle', 'Drafts')} />;
}

/** /n/sent: the page's title; the list is the sent layer above the Activities stack. */
export function SentScreen() {
  return <PageTitle name={t('drafts.sentTitle', 'Sent')} />;
}
