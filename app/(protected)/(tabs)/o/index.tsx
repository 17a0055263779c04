import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SentRoute() {
  return <ScreenPlaceholder titleKey="sent.pageTitle" title="Sent" />;
}
