import { Redirect } from 'expo-router';

import { EHomeTab, getHomeRoute } from '@/lib/routes';

export default function DirectMessagesRedirect() {
  return <Redirect href={getHomeRoute(EHomeTab.Dms) as never} />;
}
