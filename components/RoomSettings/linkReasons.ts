import type { Translate } from './formLogic';

// Why a context link is inactive, in words.
export function inactiveLinkReason(reason: string | null | undefined, t: Translate): string {
  switch (reason) {
    case 'source_unavailable':
      return t('rooms:settings.linkReason.sourceUnavailable', 'The source is unavailable.');
    case 'destination_unavailable':
      return t('rooms:settings.linkReason.destinationUnavailable', 'The destination is unavailable.');
    case 'same_room':
      return t('rooms:settings.linkReason.sameRoom', 'A room cannot link to itself.');
    case 'source_kind':
      return t('rooms:settings.linkReason.sourceKind', 'Only channels can be sources.');
    case 'different_workspace':
      return t('rooms:settings.linkReason.differentWorkspace', 'Both rooms must be in the same workspace.');
    case 'source_sealed':
      return t('rooms:settings.linkReason.sourceSealed', 'The source keeps context in its own room.');
    case 'source_models':
      return t('rooms:settings.linkReason.sourceModels', 'The source limits accepted models.');
    case 'workspace_recounting':
      return t('rooms:settings.linkReason.workspaceRecounting', 'Workspace membership is being recounted.');
    case 'member_count_pending':
      return t('rooms:settings.linkReason.memberCountPending', 'Membership has not been verified.');
    case 'outside_members':
      return t('rooms:settings.linkReason.outsideMembers', 'The destination has outside members or pending invitees.');
    case 'member_count_backfill':
      return t('rooms:settings.linkReason.memberCountBackfill', 'Membership verification is in progress.');
    case 'grant_revoked':
      return t('rooms:settings.linkReason.grantRevoked', 'The source was sealed. Remove this link and create a new one to share again.');
    default:
      return t('rooms:settings.linkReason.other', 'Inactive link');
  }
}
