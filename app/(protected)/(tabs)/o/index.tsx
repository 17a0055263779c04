import { Redirect } from 'expo-router';

import { getDraftsSentRoute } from '@/lib/routes';

// The old sent list lives on as the Activities tab's.
export default function SentRoute() {
  return <Redirect href={getDraftsSentRoute('sent') as never} />;
}
