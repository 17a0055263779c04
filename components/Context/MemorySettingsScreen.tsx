import React, { useState } from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Body, SButton, showSuccessToast } from '@/components/kit';
import { t } from '@/lib/i18n';
import { contextSaveErrorText, useClearPersonalMemory, usePersonalContext, useSetFactVisibility, type ContextFact, type FactVisibility } from '@/lib/shared-context';

import { FactsEditor } from './FactsEditor';
import { InstructionsEditor } from './InstructionsEditor';
import { MemoryTree } from './MemoryTree';
import { ConfirmDialog, Section } from './parts';
import { SettingsPage } from './SettingsPage';

type Move = { fact: ContextFact; to: FactVisibility };

/** /settings/memory: what the assistant knows about the user in the active workspace. */
export function MemorySettingsScreen() {
  const { workspace, isLoading } = useActiveWorkspace();
  const title = t('settings.memory.title', 'Memory');
  if (!workspace) {
    return (
      <SettingsPage title={title} testID="memory-settings">
        {isLoading ? null : <Body intent="secondary">{t('settings:memory.noWorkspace', 'Join a workspace to see what the assistant remembers.')}</Body>}
      </SettingsPage>
    );
  }
  return <PersonalMemory workspaceId={workspace.id} workspaceName={workspace.name} title={title} />;
}

function PersonalMemory({ workspaceId, workspaceName, title }: { workspaceId: string; workspaceName: string; title: string }) {
  const personal = usePersonalContext(workspaceId);
  const visibility = useSetFactVisibility(workspaceId);
  const clear = useClearPersonalMemory(workspaceId);
  const [move, setMove] = useState<Move | null>(null);
  const [clearing, setClearing] = useState(false);

  const confirmMove = () => {
    if (!move) return;
    visibility.mutate({ factId: move.fact.id, visibility: move.to }, { onSuccess: () => setMove(null) });
  };
  const confirmClear = () =>
    clear.mutate(undefined, {
      onSuccess: () => {
        setClearing(false);
        showSuccessToast(t('settings:memory.cleared', 'Personal memory cleared.'));
      },
    });

  const moveButton = (to: FactVisibility) =>
    function MoveFactButton(fact: ContextFact) {
      return (
        <SButton
          size="xsmall"
          variant="ghost"
          label={to === 'SHARED' ? t('settings:memory.share', 'Share with workspace') : t('settings:memory.makePrivate', 'Make private')}
          onPress={() => {
            visibility.reset();
            setMove({ fact, to });
          }}
        />
      );
    };

  return (
    <SettingsPage title={title} intro={t('settings:memory.intro', 'What the assistant knows about you in {{workspace}}.', { workspace: workspaceName })} testID="memory-settings">
      <InstructionsEditor
        target={{ scope: 'personal', workspaceId, kind: 'instructions' }}
        title={t('settings:memory.instructions', 'Your instructions')}
        description={t('settings:memory.instructionsHint', 'How the assistant should work with you.')}
        canEdit
        testID="personal-instructions"
      />
      <FactsEditor
        target={{ scope: 'personal', workspaceId, kind: 'privateFacts' }}
        title={t('settings:memory.privateFacts', 'Private facts')}
        description={t('settings:memory.privateFactsHint', 'Only load in your eligible solo rooms.')}
        canEdit
        factActions={moveButton('SHARED')}
        testID="private-facts"
      />
      <FactsEditor
        target={{ scope: 'personal', workspaceId, kind: 'sharedFacts' }}
        title={t('settings:memory.sharedFacts', 'Facts shared with the workspace')}
        description={t('settings:memory.sharedFactsHint', 'Feed workspace memory and can appear in shared rooms.')}
        canEdit
        factActions={moveButton('PRIVATE')}
        testID="shared-facts"
      />
      <Section
        title={t('settings:memory.personalMemory', 'Personal memory')}
        actions={
          <SButton
            size="small"
            variant="outline"
            intent="error"
            label={t('settings:memory.clear', 'Clear personal memory')}
            onPress={() => {
              clear.reset();
              setClearing(true);
            }}
            disabled={!personal.data?.memory?.nodes?.length}
          />
        }
      >
        <MemoryTree
          nodes={personal.data?.memory?.nodes}
          isLoading={personal.isLoading}
          failed={!!personal.error}
          onRetry={() => void personal.refetch()}
          updatedAt={personal.data?.memory?.updatedAt}
        />
      </Section>
      <ConfirmDialog
        isOpen={!!move}
        title={move?.to === 'SHARED' ? t('settings:memory.shareTitle', 'Share this fact with the workspace?') : t('settings:memory.makePrivateTitle', 'Make this fact private?')}
        body={
          move?.to === 'SHARED'
            ? t(
                'settings:memory.shareNotice',
                'This fact will feed workspace memory and can appear in shared rooms. Only share information that everyone in the workspace may know.',
              )
            : t('settings:memory.makePrivateNotice', 'This withdraws the fact from workspace memory. It will be private and only load in your eligible solo rooms.')
        }
        confirmLabel={move?.to === 'SHARED' ? t('settings:memory.share', 'Share with workspace') : t('settings:memory.makePrivate', 'Make private')}
        busy={visibility.isPending}
        error={visibility.error ? contextSaveErrorText(visibility.error) : null}
        onConfirm={confirmMove}
        onClose={() => setMove(null)}
      />
      <ConfirmDialog
        isOpen={clearing}
        title={t('settings:memory.clearTitle', 'Clear personal memory?')}
        body={t('settings:memory.clearNotice', 'The assistant forgets what it learned from your messages in {{workspace}} until now. Your messages stay. This can’t be undone.', {
          workspace: workspaceName,
        })}
        confirmLabel={t('settings:memory.clearConfirm', 'Clear memory')}
        destructive
        busy={clear.isPending}
        error={clear.error ? contextSaveErrorText(clear.error) : null}
        onConfirm={confirmClear}
        onClose={() => setClearing(false)}
      />
    </SettingsPage>
  );
}
