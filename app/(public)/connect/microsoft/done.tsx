import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ConnectMicrosoftDoneRoute() {
  return <ScreenPlaceholder titleKey="imports.connectMicrosoftDone.title" title="Microsoft connected" />;
}
