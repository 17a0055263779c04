import { AuthErrorScreen } from '@/components/Login/AuthErrorScreen';

export default function AuthErrorRoute() {
  return <AuthErrorScreen />;
}
