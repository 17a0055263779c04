import { useGlobalSearchParams, usePathname } from 'expo-router';
import { useEffect } from 'react';

import { IOS_APP_STORE_ID, syncAppleSmartBanner } from '@/lib/routes';

// Apart from lib/routes/smartBanner.ts, which the local service also imports and must stay free of React and the router.

/** Keeps the store-banner meta of the inline start script current on every route change. */
export function useAppleSmartBannerSync(appStoreId: string = IOS_APP_STORE_ID): void {
  const pathname = usePathname();
  const params = useGlobalSearchParams();
  useEffect(() => {
    if (typeof document === 'undefined') return;
    try {
      syncAppleSmartBanner(document, window.location, appStoreId);
    } catch {
      // a banner hint is never worth an error
    }
  }, [appStoreId, pathname, params]);
}
