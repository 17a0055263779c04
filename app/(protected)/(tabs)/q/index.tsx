import { SearchScreen } from '@/components/Search/SearchScreen';

export default function SearchRoute() {
  return <SearchScreen />;
}
