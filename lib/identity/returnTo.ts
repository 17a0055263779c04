// Kept beside the route builders, which read return targets from the URL too.
export { safeReturnTo } from '@/lib/routes';
