import { useQueryClient } from '@tanstack/react-query';
import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Body, Caption, SButton, showErrorToast, showSuccessToast, Subtitle, Text, TextInput } from '@/components/kit';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { Modal } from '@/components/overlays';
import { t } from '@/lib/i18n';
import {
  EChannelMembershipPolicy,
  EChannelVisibility,
  ERoomType,
  MAX_ROOM_NAME_LENGTH,
  ROOM_NAME_INPUT_MAX_UNITS,
  batchAddRoomMembers,
  createRoom,
  invalidateRoomLists,
  validateRoomName,
  type BatchAddReply,
  type RoomMeta,
  type Translate,
} from '@/lib/rooms';
import { px, space, useTheme } from '@/lib/theme';

import { ChannelPeoplePicker, type PickedPerson } from './ChannelPeoplePicker';
import { isTeamWorkspace } from './homeConfig';

const isWorkspaceAdmin = (role: string | undefined) => ['OWNER', 'ADMIN'].includes((role ?? '').toUpperCase());

function Choice({ testID, selected, title, detail, onPress }: { testID: string; selected: boolean; title: string; detail: string; onPress: () => void }) {
  const theme = useTheme();
  return (
    <Pressable
      testID={testID}
      accessibilityRole="radio"
      accessibilityState={{ checked: selected }}
      onPress={onPress}
      style={{ flexDirection: 'row', gap: space(2), padding: space(3), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: selected ? theme.color.blue[60] : theme.border.subtle }}
    >
      <View style={{ width: 16, height: 16, marginTop: 2, borderRadius: 8, borderWidth: selected ? 5 : 1, borderColor: selected ? theme.color.blue[60] : theme.secondary }} />
      <View style={{ flex: 1 }}>
        <Text weight="medium">{title}</Text>
        <Caption>{detail}</Caption>
      </View>
    </Pressable>
  );
}

/** The failure toast's second line: the success text (when any) and each failed entry, joined with " · ". */
export function addFailureDetail(successText: string | null, reply: BatchAddReply): string {
  const failed = (reply.results ?? []).filter((r) => !r.success && r.error).map((r) => `${r.email ?? r.userId ?? ''}: ${r.error}`);
  if (failed.length === 0) return [successText, t('home.create.tryAgain', 'Please try again')].filter(Boolean).join(' · ');
  return [successText, failed.join(', ')].filter(Boolean).join(' · ');
}

export interface CreateChannelDialogProps {
  onClose: () => void;
  onCreated: (room: RoomMeta) => void;
}

/** "Create a channel" in two steps: the name, then who can find it and who is in it. */
export function CreateChannelDialog({ onClose, onCreated }: CreateChannelDialogProps) {
  const queryClient = useQueryClient();
  const { workspace } = useActiveWorkspace();
  const team = isTeamWorkspace(workspace);
  const admin = isWorkspaceAdmin(workspace?.role);
  const [step, setStep] = useState<1 | 2>(1);
  const [name, setName] = useState('');
  const [nameError, setNameError] = useState<string | undefined>();
  const [visibility, setVisibility] = useState<EChannelVisibility>(EChannelVisibility.MembersOnly);
  const [policy, setPolicy] = useState<EChannelMembershipPolicy>(EChannelMembershipPolicy.SubscribersOnly);
  const [people, setPeople] = useState<PickedPerson[]>([]);
  const [busy, setBusy] = useState(false);

  const isPublic = visibility === EChannelVisibility.Workspace;
  const canPickPolicy = isPublic && admin;
  const teamMembership = canPickPolicy && policy === EChannelMembershipPolicy.WorkspaceMembership;
  const check = (value: string) => validateRoomName(t as Translate, value);

  const reset = () => {
    setStep(1);
    setName('');
    setNameError(undefined);
    setVisibility(EChannelVisibility.MembersOnly);
    setPolicy(EChannelMembershipPolicy.SubscribersOnly);
    setPeople([]);
  };

  const next = () => {
    const error = check(name);
    setNameError(error);
    if (!error) setStep(2);
  };

  const create = async () => {
    const error = check(name);
    if (error) {
      setNameError(error);
      setStep(1);
      return;
    }
    setBusy(true);
    let room: RoomMeta;
    try {
      room = await createRoom({
        message: '',
        name: name.trim(),
        type: ERoomType.Channel,
        visibility: isPublic ? EChannelVisibility.Workspace : EChannelVisibility.MembersOnly,
        membershipPolicy: teamMembership ? EChannelMembershipPolicy.WorkspaceMembership : EChannelMembershipPolicy.SubscribersOnly,
      });
    } catch (failure) {
      // The dialog stays open with what was entered.
      setBusy(false);
      showErrorToast(failure instanceof Error ? failure.message : t('home.create.failed', 'Failed to create channel'));
      return;
    }
    const chosen = teamMembership ? [] : people;
    if (chosen.length > 0) {
      try {
        const reply = await batchAddRoomMembers(room.id, {
          members: chosen.map((p) => (p.userId ? { user_id: p.userId, role: 'MEMBER' } : { email: p.email, role: 'MEMBER' })),
        });
        const added = (reply.addedCount ?? 0) + (reply.invitedCount ?? 0);
        const successText = added > 0 ? t('home.create.added', 'Added {{count}} members', { count: added }) : null;
        if (added > 0) void queryClient.invalidateQueries({ queryKey: ['room', 'room', room.id] });
        if ((reply.errorCount ?? 0) > 0) showErrorToast(t('home.create.addFailed', 'Failed to add {{count}} members', { count: reply.errorCount }), addFailureDetail(successText, reply));
        else if (successText) showSuccessToast(successText);
      } catch {
        showErrorToast(t('home.create.addFailed', 'Failed to add {{count}} members', { count: chosen.length }), t('home.create.tryAgain', 'Please try again'));
      }
    }
    if (workspace?.id) invalidateRoomLists(queryClient, workspace.id);
    setBusy(false);
    reset();
    onCreated(room);
  };

  return (
    <Modal isOpen onClose={onClose} accessibilityLabel={t('home.create.title', 'Create a channel')} containerStyles={{ width: 480 }}>
      <View testID="create-channel-dialog" style={{ gap: space(4), padding: space(5) }}>
        <View style={{ gap: space(1) }}>
          <Caption>{t('home.create.step', 'Step {{step}} of 2', { step })}</Caption>
          <Subtitle>{step === 1 ? t('home.create.title', 'Create a channel') : `${isPublic ? '#' : ''}${name.trim()}`}</Subtitle>
        </View>
        {step === 1 ? (
          <>
            <Body>{t('home.create.describe', 'A place for you, your team, and Corvessa to collaborate')}</Body>
            <TextInput
              testID="create-channel-name"
              value={name}
              autoFocus
              maxLength={ROOM_NAME_INPUT_MAX_UNITS}
              placeholder={t('home.create.namePlaceholder', 'team-product')}
              error={nameError}
              helperText={nameError ? undefined : t('home.create.nameLimit', 'Up to {{max}} characters', { max: MAX_ROOM_NAME_LENGTH })}
              onChangeText={(value) => {
                setName(value);
                if (nameError) setNameError(check(value));
              }}
              onSubmitEditing={next}
            />
            <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: space(2) }}>
              <SButton size="small" variant="ghost" label={t('home.create.cancel', 'Cancel')} onPress={onClose} />
              <SButton testID="create-channel-next" size="small" intent="primary" label={t('home.create.next', 'Next')} disabled={!!check(name)} onPress={next} />
            </View>
          </>
        ) : (
          <>
            <View style={{ gap: space(2) }}>
              <Text weight="medium">{t('home.create.visibility', 'Visibility')}</Text>
              <Choice testID="create-channel-members-only" selected={!isPublic} onPress={() => setVisibility(EChannelVisibility.MembersOnly)} title={t('home.create.membersOnly', 'Members only')} detail={t('home.create.membersOnlyDetail', 'Only invited members can find it and join')} />
              {team ? (
                <Choice testID="create-channel-team" selected={isPublic} onPress={() => setVisibility(EChannelVisibility.Workspace)} title={t('home.create.anyone', 'Anyone in the team')} detail={t('home.create.anyoneDetail', 'Anyone in the team can find it and join')} />
              ) : null}
            </View>
            <View style={{ gap: space(2) }}>
              <Text weight="medium">{t('home.create.policy', 'Membership policy')}</Text>
              <Choice testID="create-channel-individual" selected={!teamMembership} onPress={() => setPolicy(EChannelMembershipPolicy.SubscribersOnly)} title={t('home.create.individual', 'Individual subscription')} detail={t('home.create.individualDetail', 'Individually subscribed, or added by the admins')} />
              {canPickPolicy ? (
                <Choice testID="create-channel-team-membership" selected={teamMembership} onPress={() => setPolicy(EChannelMembershipPolicy.WorkspaceMembership)} title={t('home.create.teamMembership', 'Team membership')} detail={t('home.create.teamMembershipDetail', 'Entire team is auto-subscribed')} />
              ) : null}
            </View>
            {teamMembership ? null : (
              <View style={{ gap: space(2) }}>
                <Caption>{t('home.create.optional', 'Adding people is optional — you can also do this later.')}</Caption>
                <ChannelPeoplePicker value={people} onChange={setPeople} />
              </View>
            )}
            <View style={{ flexDirection: 'row', justifyContent: 'space-between', gap: space(2) }}>
              <SButton size="small" variant="ghost" label={t('home.create.back', 'Back')} onPress={() => setStep(1)} />
              <SButton testID="create-channel-create" size="small" intent="primary" label={t('home.create.create', 'Create')} loading={busy} disabled={busy} onPress={() => void create()} />
            </View>
          </>
        )}
      </View>
    </Modal>
  );
}
