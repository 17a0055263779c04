import type { ServiceContext } from '../server';
import { IdentityState } from '../auth/identity';

import { registerAuthRoutes } from './auth';
import { registerWorkOSRoutes } from './auth-workos';

// Both sign-in surfaces share one set of people and one signing key.
export function registerIdentityRoutes(context: ServiceContext): IdentityState {
  const identity = new IdentityState();
  registerAuthRoutes(context, identity);
  registerWorkOSRoutes(context, identity);
  return identity;
}
