// The drafts module (a later one) prepares, resumes and settles a send. Until it lands, sends go without draft
// sync and always reset the composer.

export interface PreparedDraftSend {
  draftSyncEnabled: boolean;
  draftRevision: number | null;
}

export interface SentContent {
  message: string;
  filePaths: string[];
}

export interface DraftSendPort {
  prepareDraftSend(): Promise<PreparedDraftSend> | PreparedDraftSend;
  /** The send was refused or threw: the draft goes on syncing. */
  resumeDraftSync(): void;
  /** The send was admitted: whether the composer keeps its content. */
  settleDraftSend(sent: SentContent): Promise<'preserve' | 'reset'> | 'preserve' | 'reset';
}

export const NO_DRAFT_SYNC: DraftSendPort = {
  prepareDraftSend: () => ({ draftSyncEnabled: false, draftRevision: null }),
  resumeDraftSync: () => {},
  settleDraftSend: () => 'reset',
};
