import { IndexScreen } from '@/components/frame/IndexScreen';

export default function IndexRoute() {
  return <IndexScreen />;
}
