import { useRouter } from 'expo-router';
import { useCallback } from 'react';

import { showErrorToast } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import { useUpsertLandingDM } from '@/lib/rooms';
import { homeRoomRoute } from '@/lib/routes';

/**
 * "New DM": the user's landing direct message (the kept one when known) on the direct-message scope, with its
 * remembered recipients still chosen.
 */
export function useOpenNewDM() {
  const router = useRouter();
  const { workspace } = useActiveWorkspace();
  const { upsert } = useUpsertLandingDM(workspace?.id, { enabled: false });
  return useCallback(
    async (tab = 'dms') => {
      try {
        const landing = await upsert();
        if (!landing.channelId) throw new Error('The landing direct message has no room');
        router.push(homeRoomRoute(landing.channelId, tab) as never);
      } catch (error) {
        console.error('Failed to create landing DM:', error);
        showErrorToast(t('chat.dm.createFailed', 'Failed to create DM'), t('chat.dm.tryAgain', 'Please try again'));
      }
    },
    [router, upsert],
  );
}
