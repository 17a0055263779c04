import { LoginScreen } from '@/components/Login/LoginScreen';

export default function LoginRoute() {
  return <LoginScreen />;
}
