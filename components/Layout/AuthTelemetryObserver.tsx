import { useAuthTelemetry } from '@/lib/accounts';
import { useAuthContext } from '@/lib/identity';

/** Feeds the sign-in state to the sign-in telemetry; renders nothing. */
export function AuthTelemetryObserver() {
  const auth = useAuthContext();
  useAuthTelemetry(auth.user?.sub, auth.isLoading, auth.error ?? auth.initError);
  return null;
}
