import React, { useState } from 'react';

import { SButton } from '@/components/kit';
import { showErrorToast } from '@/components/kit/toastStore';
import { t } from '@/lib/i18n';
import { deleteStatus, useUserStatusContext } from '@/lib/presence';

const DELETE_FAILED = 'Could not confirm deletion. Check the refreshed list before trying again.';

// Clears one saved status; the shown statuses are refreshed either way.
export function ClearStatusButton({ statusId, onCleared }: { statusId: string; onCleared?: () => void }) {
  const { refreshStatuses } = useUserStatusContext();
  const [busy, setBusy] = useState(false);

  const clear = async () => {
    setBusy(true);
    try {
      await deleteStatus(statusId);
      onCleared?.();
    } catch {
      showErrorToast(t('status.deleteFailed', DELETE_FAILED));
    } finally {
      setBusy(false);
      await refreshStatuses().catch(() => undefined);
    }
  };

  return (
    <SButton variant="ghost" size="small" leftIcon="x" accessibilityLabel={t('status.clearStatus', 'Clear Status')} loading={busy} onPress={() => void clear()} />
  );
}
