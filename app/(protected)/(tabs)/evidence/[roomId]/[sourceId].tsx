import { ScreenPlaceholder } from '@/components/frame/ScreenPlaceholder';

export default function EvidenceRoute() {
  return <ScreenPlaceholder titleKey="evidence.pageTitle" title="Source" />;
}
