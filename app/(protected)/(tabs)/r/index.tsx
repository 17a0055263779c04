import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ThreadsRoute() {
  return <ScreenPlaceholder titleKey="threads.pageTitle" title="Threads" />;
}
