import { DraftsScreen } from '@/components/Activities';
import { DRAFT_ENTRY_SLUG } from '@/lib/routes';

export default function DraftEntryRoute() {
  return <DraftsScreen path={DRAFT_ENTRY_SLUG} />;
}
