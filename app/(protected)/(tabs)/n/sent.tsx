import { SentScreen } from '@/components/Activities';

export default function SentMessagesRoute() {
  return <SentScreen />;
}
