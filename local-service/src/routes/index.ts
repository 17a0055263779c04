import type { ServiceContext } from '../server';

import { registerClientVersionRoutes } from './client-version';
import { registerControlRoutes } from './control';

// Every route module registers itself here.
export function registerRoutes(context: ServiceContext): void {
  registerControlRoutes(context);
  registerClientVersionRoutes(context);
}
