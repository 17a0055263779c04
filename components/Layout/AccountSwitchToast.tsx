import { useEffect } from 'react';

import { showToast } from '@/components/kit/toastStore';
import { consumeSwitchToast, restoreSwitchToast, SWITCH_TOAST_DELAY_MS } from '@/lib/accounts';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity';

export const SWITCH_TOAST_VISIBLE_MS = 4000;
export const SWITCH_TOAST_ID = 'account-switch';

/** After a switch, the first screen of the new account says whose it is. */
export function AccountSwitchToast() {
  const { activeAccountId } = useAuthContext();

  useEffect(() => {
    const saved = consumeSwitchToast(activeAccountId);
    if (!saved) return;
    let shown = false;
    const timer = setTimeout(() => {
      shown = true;
      showToast({
        id: SWITCH_TOAST_ID,
        type: 'accountSwitch',
        title: t('profile:loggedInto', 'Logged into'),
        duration: SWITCH_TOAST_VISIBLE_MS,
        account: { name: saved.name, email: saved.email, picture: saved.picture },
      });
    }, SWITCH_TOAST_DELAY_MS);
    return () => {
      clearTimeout(timer);
      // gone before the toast was out: the next screen of that account takes it
      if (!shown) restoreSwitchToast(saved);
    };
  }, [activeAccountId]);

  return null;
}
