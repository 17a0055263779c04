import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function DraftsRoute() {
  return <ScreenPlaceholder titleKey="drafts.pageTitle" title="Drafts" />;
}
