import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function SentMessagesRoute() {
  return <ScreenPlaceholder titleKey="drafts.sentTitle" title="Sent" />;
}
