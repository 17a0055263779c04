import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ComposeRoute() {
  return <ScreenPlaceholder titleKey="compose.pageTitle" title="New message" />;
}
