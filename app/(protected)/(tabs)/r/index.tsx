import { Redirect } from 'expo-router';

import { EHomeTab, getHomeRoute } from '@/lib/routes';

export default function ThreadsRedirect() {
  return <Redirect href={getHomeRoute(EHomeTab.Threads) as never} />;
}
