import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function LocalFileRoute() {
  return <ScreenPlaceholder titleKey="localFile.pageTitle" title="File" />;
}
