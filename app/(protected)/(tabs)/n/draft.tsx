import { DraftsScreen } from '@/components/Activities';

export default function DraftEntryRoute() {
  return <DraftsScreen />;
}
