import { NotFoundScreen } from '@/components/frame/NotFoundScreen';

export default function NotFoundRoute() {
  return <NotFoundScreen />;
}
