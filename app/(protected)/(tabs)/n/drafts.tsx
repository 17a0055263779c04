import { DraftsScreen } from '@/components/Activities';
import { DRAFTS_ROUTE } from '@/lib/routes';

export default function DraftsRoute() {
  return <DraftsScreen path={DRAFTS_ROUTE} />;
}
