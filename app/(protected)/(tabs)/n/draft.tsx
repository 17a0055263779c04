import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function DraftEntryRoute() {
  return <ScreenPlaceholder titleKey="drafts.draftTitle" title="Draft" />;
}
