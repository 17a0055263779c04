import React from 'react';

import type { useUserMentions } from '@/lib/composer';
import { EChannelMembershipPolicy } from '@/lib/rooms';

import { AddMembersDialog, UnaddableNotice, mentionRoomKind } from './suggestions';

// After a send that mentions people outside the room: offer adding them, or say why they can't be.

export interface MentionDialogsProps {
  roomId: string;
  mentionCheck: ReturnType<typeof useUserMentions>;
  workspaceRole?: string | null;
}

export function MentionDialogs({ roomId, mentionCheck, workspaceRole }: MentionDialogsProps) {
  const room = mentionCheck.room;
  const roomKind = mentionRoomKind(room);
  const { members: toAdd, contacts: toInvite } = mentionCheck.userMentions;
  if (toAdd.length + toInvite.length > 0 && roomKind !== 'dm') {
    return (
      <AddMembersDialog
        roomId={roomId}
        kind={roomKind}
        members={toAdd}
        contacts={toInvite}
        canChooseRole={workspaceRole === 'OWNER' || workspaceRole === 'ADMIN'}
        onClose={mentionCheck.clearUserMentions}
      />
    );
  }
  if (mentionCheck.unaddableMentions.length > 0) {
    return (
      <UnaddableNotice
        people={mentionCheck.unaddableMentions}
        kind={roomKind}
        followsWorkspace={room?.membershipPolicy === EChannelMembershipPolicy.WorkspaceMembership}
        onClose={mentionCheck.clearUserMentions}
      />
    );
  }
  return null;
}
