import React, { useState } from 'react';
import { View } from 'react-native';
import { useRouter } from 'expo-router';

import { SButton } from '@/components/kit';
import { isCreditBudgetPause, isSessionTerminal, MAX_SESSION_INPUT_LENGTH, type AgentSession } from '@/lib/agent-sessions';
import { t } from '@/lib/i18n';
import { SETTINGS_USAGE_ROUTE } from '@/lib/routes';
import { space } from '@/lib/theme';

import { SteerDialog } from './SteerDialog';
import { useTaskControl } from './useTaskControl';

// The toolbar under an agent message that runs a task: stop (a pause, so the work is kept), resume, steer, restart,
// usage and delete, as the task's polled state allows them.

export interface TaskToolbarProps {
  /** The message's copy of the session. */
  session: AgentSession;
  /** A quick answer without steps, or a task still preparing: Stop ends it and drops an empty answer. */
  stopDiscardsIfEmpty?: boolean;
  /** The message offers a restart (a stopped or failed task). */
  onRestart?: () => void;
  /** Opens the delete dialog, which stops a task still working before it deletes. */
  onDelete?: () => void;
  canViewUsage?: boolean;
  testID?: string;
}

export function TaskToolbar({ session, stopDiscardsIfEmpty = false, onRestart, onDelete, canViewUsage = true, testID = 'task-toolbar' }: TaskToolbarProps) {
  const router = useRouter();
  const { record, busy, run } = useTaskControl(session);
  const [steering, setSteering] = useState(false);
  const state = record.state;
  const terminal = isSessionTerminal(state);
  const commands = record.commands;
  const working = state === 'running' || state === 'waiting';
  const canResume = state === 'paused' && commands?.resume === true && record.resumeAvailable === true;
  const canSteer = !terminal && commands?.nudge === true;
  const canRestart = !!onRestart && (state === 'stopped' || state === 'failed');
  const creditPause = isCreditBudgetPause(record);
  const disabled = busy !== null;

  const stop = () => void run(stopDiscardsIfEmpty ? { kind: 'stop', discardResponseIfEmpty: true } : { kind: 'pause' });
  const steer = (text: string) => run({ kind: 'nudge', text: text.trim().slice(0, MAX_SESSION_INPUT_LENGTH) });

  if (!working && !canResume && !canSteer && !canRestart && !creditPause && !onDelete) return null;
  return (
    <View testID={testID} style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), flexWrap: 'wrap' }}>
      {working ? (
        <SButton testID={`${testID}-stop`} size="xxsmall" variant="outline" leftIcon="stop-filled" label={t('agentSessions.stop', 'Stop')} disabled={disabled} loading={busy === 'pause' || busy === 'stop'} onPress={stop} />
      ) : null}
      {canResume ? (
        <SButton testID={`${testID}-resume`} size="xxsmall" variant="outline" leftIcon="play" label={t('agentSessions.resume', 'Resume')} disabled={disabled} loading={busy === 'resume'} onPress={() => void run({ kind: 'resume' })} />
      ) : null}
      {canSteer ? (
        <SButton testID={`${testID}-steer`} size="xxsmall" variant="outline" leftIcon="compass" label={t('agentSessions.steer', 'Steer')} disabled={disabled} loading={busy === 'nudge'} onPress={() => setSteering(true)} />
      ) : null}
      {canRestart ? (
        <SButton testID={`${testID}-restart`} size="xxsmall" variant="outline" leftIcon="rerun" label={t('agentSessions.restart', 'Restart')} disabled={disabled} onPress={onRestart} />
      ) : null}
      {creditPause && canViewUsage && record.canControl !== false ? (
        <SButton testID={`${testID}-usage`} size="xxsmall" variant="ghost" leftIcon="metrics" label={t('agentSessions.viewUsage', 'View usage')} onPress={() => router.push(SETTINGS_USAGE_ROUTE)} />
      ) : null}
      {onDelete ? (
        <SButton testID={`${testID}-delete`} size="xxsmall" variant="ghost" leftIcon="delete" label={t('agentSessions.delete', 'Delete')} disabled={disabled} onPress={onDelete} />
      ) : null}
      <SteerDialog open={steering} onClose={() => setSteering(false)} onSend={steer} />
    </View>
  );
}
