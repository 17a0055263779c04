import { t } from '@/lib/i18n';

/** What a credit-budget pause tells the user, by whether the run can go on. */
export function creditPauseText(resumable: boolean): string {
  return resumable
    ? t('agentSessions.creditPauseResumable', 'Your work is saved. Resume to continue on free-tier models.')
    : t('agentSessions.creditPauseExhausted', 'This run has no free credits available. Your work so far is saved. Credits renew monthly. Start a new run when credits are available.');
}
