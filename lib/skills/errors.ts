import { isConnectivityRefusal, isFetchError, serverRejectionReason } from '@/lib/api';
import { t as i18nT } from '@/lib/i18n';

type Translate = (key: string, defaultValue: string, options?: Record<string, unknown>) => string;

const defaultT: Translate = (key, defaultValue, options) => i18nT(key, defaultValue, options) as string;

/** A skill action's failure as the user reads it; a concurrent edit (409) asks to reload. */
export function skillErrorMessage(error: unknown, t: Translate = defaultT): string {
  let message: string;
  if (isConnectivityRefusal(error) && error instanceof Error) message = error.message;
  else if (isFetchError(error) && error.statusCode === 403) message = t('settings.skills.errors.forbidden', 'You don’t have permission to change this.');
  else message = serverRejectionReason(error) ?? t('settings.skills.errors.generic', 'Couldn’t save. Try again.');
  if (isFetchError(error) && error.statusCode === 409) {
    return t('settings.skills.errors.concurrentEdit', '{{message}} Reload to review any edits made elsewhere.', { message });
  }
  return message;
}
