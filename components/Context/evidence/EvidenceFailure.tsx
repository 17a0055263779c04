import React from 'react';

import { EmptyState, SButton } from '@/components/kit';
import { isConnectivityRefusal, isFetchError } from '@/lib/api';
import { t } from '@/lib/i18n';

/** Why the evidence could not be shown: no access, a cited part that is gone, or a failed read. */
export type EvidenceFailureKind = 'refused' | 'missingRef' | 'failed';

const MISSING_REF_CODE = 'evidence_ref_not_found';

export function evidenceFailureKind(error: unknown): EvidenceFailureKind {
  if (!isFetchError(error) || isConnectivityRefusal(error)) return 'failed';
  if (error.statusCode === 404 && error.code === MISSING_REF_CODE) return 'missingRef';
  return error.statusCode === 403 || error.statusCode === 404 ? 'refused' : 'failed';
}

export function EvidenceFailure({ error, onRetry, onShowMemory }: { error: unknown; onRetry: () => void; onShowMemory?: () => void }) {
  const kind = evidenceFailureKind(error);
  if (kind === 'refused') {
    return (
      <EmptyState
        icon="lock"
        intent="warning"
        title={t('evidence.refusedTitle', 'You can’t open this evidence')}
        description={t('evidence.refusedText', 'Only members of the destination room can read its sources, and only while the source is linked to it.')}
      />
    );
  }
  if (kind === 'missingRef') {
    return (
      <EmptyState
        icon="info"
        title={t('evidence.missingRefTitle', 'This part isn’t available')}
        description={t('evidence.missingRefText', 'The source no longer holds what this citation points to.')}
        actions={onShowMemory ? <SButton size="small" variant="outline" label={t('evidence.memory', 'Source memory')} onPress={onShowMemory} /> : undefined}
      />
    );
  }
  return (
    <EmptyState
      icon="warning"
      intent="error"
      title={t('evidence.failedTitle', 'Couldn’t load the evidence')}
      description={t('evidence.failedText', 'Check your connection and try again.')}
      actions={<SButton size="small" variant="outline" label={t('evidence.retry', 'Try again')} onPress={onRetry} testID="evidence-retry" />}
    />
  );
}
