import { useEffect } from 'react';

import { showToast } from '@/components/kit';
import { hiddenModelFallback, shouldAnnounceHiddenModel } from '@/lib/drafts';
import { t } from '@/lib/i18n';
import { modelOptionName, pickerModelOptions, useModelCatalog } from '@/lib/models';
import { UserStore } from '@/lib/storage';

// A draft written in another workspace (or before an owner hid its model) names a model this workspace hides: the
// composer falls back and says so, once per account and workspace.

function accountId(): string | undefined {
  try {
    return UserStore.getItem()?.id;
  } catch {
    return undefined;
  }
}

export function useHiddenModelNotice(roomId: string, workspaceId: string | null, draftModel: string | null, fallBackTo: (model: string) => void, done: () => void) {
  const catalog = useModelCatalog(roomId || null).data ?? null;
  useEffect(() => {
    if (!draftModel || !catalog) return;
    done();
    const fallback = hiddenModelFallback(catalog, draftModel);
    if (!fallback) return;
    fallBackTo(fallback);
    const account = accountId();
    if (!account || !workspaceId || !shouldAnnounceHiddenModel(account, workspaceId)) return;
    const option = pickerModelOptions(catalog, fallback).find((o) => o.value === fallback);
    const model = option ? option.label : modelOptionName({ value: fallback, kind: 'model' });
    showToast({ type: 'information', message: t('drafts.hiddenModel', 'Your previous model is hidden in this workspace. Using {{model}}.', { model }) });
  }, [catalog, draftModel, workspaceId, fallBackTo, done]);
}
