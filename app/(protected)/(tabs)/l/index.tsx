import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function LibraryRoute() {
  return <ScreenPlaceholder titleKey="library.pageTitle" title="Library" />;
}
