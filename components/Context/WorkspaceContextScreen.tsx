import React from 'react';

import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Body, Caption } from '@/components/kit';
import { t } from '@/lib/i18n';
import { useWorkspaceContext, useWorkspaceMemory } from '@/lib/shared-context';

import { FactsEditor } from './FactsEditor';
import { InstructionsEditor } from './InstructionsEditor';
import { MemoryTree } from './MemoryTree';
import { Section } from './parts';
import { SettingsPage } from './SettingsPage';

/** /settings/workspace-context: the workspace's instructions and facts, and its memory. */
export function WorkspaceContextScreen() {
  const { workspace, isLoading } = useActiveWorkspace();
  const title = t('settings.workspaceContext.title', 'Workspace context');
  const intro = t(
    'settings:workspaceContext.intro',
    'Workspace instructions and facts load in every eligible run. They must contain nothing sensitive. Only workspace owners and admins can edit them.',
  );
  if (!workspace) {
    return (
      <SettingsPage title={title} intro={intro} testID="workspace-context-settings">
        {isLoading ? null : <Body intent="secondary">{t('settings:memory.noWorkspace', 'Join a workspace to see what the assistant remembers.')}</Body>}
      </SettingsPage>
    );
  }
  return <WorkspaceContext workspaceId={workspace.id} title={title} intro={intro} />;
}

function WorkspaceContext({ workspaceId, title, intro }: { workspaceId: string; title: string; intro: string }) {
  const documents = useWorkspaceContext(workspaceId);
  const memory = useWorkspaceMemory(workspaceId);
  const canEdit = documents.data?.canEdit === true;
  const readOnlyNote = t('settings:workspaceContext.readOnly', 'Only workspace owners and admins can edit these.');
  return (
    <SettingsPage title={title} intro={intro} testID="workspace-context-settings">
      <InstructionsEditor
        target={{ scope: 'workspace', workspaceId, kind: 'instructions' }}
        title={t('settings:workspaceContext.instructions', 'Workspace instructions')}
        canEdit={canEdit}
        readOnlyNote={readOnlyNote}
        testID="workspace-instructions"
      />
      <FactsEditor
        target={{ scope: 'workspace', workspaceId, kind: 'facts' }}
        title={t('settings:workspaceContext.facts', 'Workspace facts')}
        canEdit={canEdit}
        readOnlyNote={readOnlyNote}
        testID="workspace-facts"
      />
      <Section title={t('settings:workspaceContext.memory', 'Workspace memory')}>
        <Caption>{t('settings:workspaceContext.refreshNote', 'Content refreshes at most once every 15 minutes.')}</Caption>
        <MemoryTree nodes={memory.data?.nodes} isLoading={memory.isLoading} failed={!!memory.error} onRetry={() => void memory.refetch()} updatedAt={memory.data?.refreshedAt} />
      </Section>
    </SettingsPage>
  );
}
