import React from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';

import { Caption, Error as ErrorText, SButton } from '@/components/kit';
import { hasSessionControl, isCreditBudgetPause, type WorkSessionControls } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { SETTINGS_USAGE_ROUTE } from '@/lib/routes';
import { space } from '@/lib/theme';

import { creditPauseText } from './texts';

// The controls of the open work session: pause, resume and stop as the snapshot allows them, with Retry after an
// error and Refresh while a paused session waits for its tool calls to settle.

export interface SessionControlsProps {
  controls: WorkSessionControls;
  /** The user may open the usage settings (a member of a workspace that is not blocked). */
  canViewUsage?: boolean;
}

/** What the controls offer for the channel's state; drawn by `SessionControls`. */
export function sessionControlsModel(controls: WorkSessionControls) {
  const s = controls.snapshot;
  const standingError = controls.error?.outcome === 'unconfirmed' && !!controls.unconfirmed;
  const blocked = !controls.ready || !!controls.pending || standingError;
  const creditPause = isCreditBudgetPause(s);
  const resumeAllowed = hasSessionControl(s, 'resume');
  const resumeAvailable = s?.resumeAvailable === true;
  return {
    pause: hasSessionControl(s, 'pause') ? { disabled: blocked } : null,
    resume: resumeAllowed && !(creditPause && !resumeAvailable) ? { disabled: blocked || !resumeAvailable } : null,
    stop: hasSessionControl(s, 'stop') ? { disabled: blocked } : null,
    refresh: controls.error
      ? ('retry' as const)
      : s?.state === 'paused' && resumeAllowed && !resumeAvailable && !controls.checkingResume
        ? ('refresh' as const)
        : null,
    creditPause,
    resumeAvailable,
  };
}

export function SessionControls({ controls, canViewUsage = true }: SessionControlsProps) {
  const router = useRouter();
  const model = sessionControlsModel(controls);
  const { error, snapshot } = controls;
  const errorText = error ? (error.initiatorId ? t('agentSessions.initiatorExhausted', 'The session initiator’s task capacity or allowance is exhausted.') : error.message) : null;
  const pendingKind = controls.pending?.command.kind;

  return (
    <View testID="session-controls" style={{ gap: space(1), alignItems: 'flex-end' }}>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexWrap: 'wrap', justifyContent: 'flex-end' }}>
        {model.pause ? (
          <SButton
            testID="session-control-pause"
            size="xsmall"
            variant="outline"
            leftIcon="pause"
            label={t('agentSessions.pause', 'Pause')}
            disabled={model.pause.disabled}
            loading={pendingKind === 'pause'}
            onPress={() => controls.execute({ kind: 'pause' })}
          />
        ) : null}
        {model.resume ? (
          <SButton
            testID="session-control-resume"
            size="xsmall"
            variant="outline"
            leftIcon="play"
            label={t('agentSessions.resume', 'Resume')}
            disabled={model.resume.disabled}
            loading={pendingKind === 'resume'}
            onPress={() => controls.execute({ kind: 'resume' })}
          />
        ) : null}
        {model.stop ? (
          <SButton
            testID="session-control-stop"
            size="xsmall"
            variant="outline"
            leftIcon="stop-filled"
            label={t('agentSessions.stop', 'Stop')}
            disabled={model.stop.disabled}
            loading={pendingKind === 'stop'}
            onPress={() => controls.execute({ kind: 'stop' })}
          />
        ) : null}
        {model.refresh ? (
          <SButton
            testID={`session-control-${model.refresh}`}
            size="xsmall"
            variant="ghost"
            leftIcon="refresh"
            label={model.refresh === 'retry' ? t('agentSessions.retry', 'Retry') : t('agentSessions.refresh', 'Refresh')}
            disabled={!!controls.pending}
            onPress={() => (model.refresh === 'retry' ? controls.retry() : controls.refresh())}
          />
        ) : null}
      </View>
      {errorText ? (
        <ErrorText testID="session-controls-error" size="xsmall">
          {errorText}
        </ErrorText>
      ) : null}
      {model.creditPause && snapshot ? (
        <View style={{ gap: space(1), alignItems: 'flex-end' }}>
          <Caption testID="session-credit-pause">{creditPauseText(model.resumeAvailable)}</Caption>
          {!model.resumeAvailable && canViewUsage && snapshot.canControl !== false ? (
            <SButton size="xxsmall" variant="ghost" label={t('agentSessions.viewUsage', 'View usage')} onPress={() => router.push(SETTINGS_USAGE_ROUTE)} />
          ) : null}
        </View>
      ) : null}
    </View>
  );
}
