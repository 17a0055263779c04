import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function ConnectMicrosoftRoute() {
  return <ScreenPlaceholder titleKey="imports.connectMicrosoft.title" title="Connect Microsoft" />;
}
