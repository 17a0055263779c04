import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SearchRoute() {
  return <ScreenPlaceholder titleKey="search.pageTitle" title="Search" />;
}
