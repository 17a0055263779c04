import { useQueryClient } from '@tanstack/react-query';
import React, { useCallback, useEffect, useMemo, useState } from 'react';
import { ScrollView, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { Body, Caption, Loader, SButton, Text, showErrorToast, showSuccessToast } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { LeaveOrRemoveDialog, roomTypeLabel as typeLabelOf } from '@/components/Chat/room-dialogs';
import { Modal } from '@/components/overlays';
import { serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import { ESectionSystemKey, cancelChannelInvitation, getRoomType, transferChannelOwnership, updateMemberRole } from '@/lib/rooms';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { MemberRow, PendingRow } from './MemberRow';
import { atLeast, canAddPeople, memberRowActions, type RowAction } from './memberRules';
import { PeoplePicker } from './PeoplePicker';
import { MEMBER_SEARCH_DEBOUNCE_MS, currentUserId, refreshAfterMemberChange, roomLink, searchPeopleToAdd, useShareRoom, type ShareMember } from './shareData';
import { ConfirmView, ErrorDetailsView, OwnerView, type ChosenPerson } from './ShareViews';
import { usePendingChanges } from './usePendingChanges';

export interface ShareDialogProps {
  roomId: string;
  /** "View members": the list only, nothing can be changed. */
  readOnly?: boolean;
  visible: boolean;
  onClose(): void;
}

type InnerView =
  | { kind: 'main' }
  | { kind: 'owner'; mode: 'recover' | 'transfer'; initial: ChosenPerson | null }
  | { kind: 'admin'; member: ShareMember }
  | { kind: 'cancel-invite'; member: ShareMember }
  | { kind: 'discard' }
  | { kind: 'errors' };

const MAIN: InnerView = { kind: 'main' };

async function copyText(text: string): Promise<boolean> {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** The members and sharing dialog of a room ("Manage sharing", or read-only "View members"). */
export function ShareDialog({ roomId, readOnly = false, visible, onClose }: ShareDialogProps) {
  if (!visible) return null;
  return <ShareDialogBody key={roomId} roomId={roomId} readOnly={readOnly} onClose={onClose} />;
}

function ShareDialogBody({ roomId, readOnly, onClose }: { roomId: string; readOnly: boolean; onClose(): void }) {
  const theme = useTheme();
  const small = useScreenSm();
  const queryClient = useQueryClient();
  const me = currentUserId();
  const [typed, setTyped] = useState('');
  const [memberQuery, setMemberQuery] = useState('');
  useEffect(() => {
    const timer = setTimeout(() => setMemberQuery(typed.trim()), MEMBER_SEARCH_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed]);
  const share = useShareRoom(roomId, true, memberQuery);
  const { room, roomName, myRole, list, members, ownership } = share;
  const [view, setView] = useState<InnerView>(MAIN);
  const [leave, setLeave] = useState<{ member?: ShareMember } | null>(null);

  const showErrors = useCallback(() => setView({ kind: 'errors' }), []);
  const { adds, setAdds, roles, setRoles, dirty, failed, saving, pick, save } = usePendingChanges({ roomId, workspaceId: share.workspaceId, members: list, onDone: onClose, onShowErrors: showErrors });
  const busy = saving || dirty;
  const mayAdd = !readOnly && canAddPeople(myRole, share.workspaceRole);
  const isThread = !!room?.isThread;
  const roomType = room ? getRoomType(room) : null;
  const roomTypeLabel = typeLabelOf(roomType);
  const privateThread = isThread && (room?.systemKey === ESectionSystemKey.PrivateThreads || room?.originalSystemKey === ESectionSystemKey.PrivateThreads);

  const title = readOnly
    ? (roomName ?? t('rooms:share.members', 'Members'))
    : roomName
      ? t('rooms:share.title', 'Share "{{name}}"', { name: roomName })
      : t('rooms:share.titleUnnamed', 'Share this room');

  const requestClose = useCallback(() => {
    if (saving) return;
    if (dirty && view.kind === 'main') setView({ kind: 'discard' });
    else if (view.kind !== 'main') setView(MAIN);
    else onClose();
  }, [dirty, onClose, saving, view.kind]);

  const exclude = useMemo(() => {
    const keys = new Set<string>();
    for (const m of list) {
      if (m.userId) keys.add(m.userId);
      if (m.email) keys.add(m.email);
    }
    return keys;
  }, [list]);


  const copyLink = useCallback(async () => {
    if (await copyText(roomLink(roomId))) showSuccessToast(t('rooms:share.linkCopied', 'Link copied to clipboard'));
    else showErrorToast(t('rooms:share.linkCopyFailed', 'Failed to copy link. Please try again.'));
  }, [roomId]);

  const onRowAction = useCallback(
    (member: ShareMember, action: RowAction) => {
      switch (action.kind) {
        case 'role':
          setRoles((current) => ({ ...current, [member.userId]: action.role }));
          break;
        case 'cancel-invite':
          setView({ kind: 'cancel-invite', member });
          break;
        case 'owner':
          setView({
            kind: 'owner',
            mode: action.action,
            initial: member.userId === me && action.action === 'transfer' ? null : { userId: member.userId, name: member.name, email: member.email, picture: member.picture },
          });
          break;
        case 'make-admin':
          setView({ kind: 'admin', member });
          break;
        case 'leave':
          setLeave({});
          break;
        case 'remove':
          setLeave({ member });
          break;
      }
    },
    [me, setRoles],
  );

  const onScroll = useCallback(
    (e: NativeSyntheticEvent<NativeScrollEvent>) => {
      const { contentOffset, contentSize, layoutMeasurement } = e.nativeEvent;
      const left = contentSize.height - contentOffset.y - layoutMeasurement.height;
      if (left < layoutMeasurement.height * 0.3 && members.hasNextPage && !members.isFetchingNextPage) void members.fetchNextPage();
    },
    [members],
  );

  const ineligible = useMemo(() => new Set(list.filter((m) => m.isBlocked || m.isDeactivated).map((m) => m.userId)), [list]);

  if (leave) {
    return (
      <LeaveOrRemoveDialog
        roomId={roomId}
        roomName={roomName ?? ''}
        roomType={roomType ?? ''}
        workspaceId={share.workspaceId}
        member={leave.member ? { id: leave.member.userId, name: leave.member.name } : undefined}
        onClose={() => setLeave(null)}
        onDone={({ left }) => {
          if (!left) return;
          onClose();
          showSuccessToast(t('rooms:share.left', 'Left {{roomType}}', { roomType: roomTypeLabel }));
        }}
      />
    );
  }

  let inner: React.ReactNode = null;
  if (view.kind === 'owner') {
    inner = (
      <OwnerView
        mode={view.mode}
        initial={view.initial}
        currentUserId={me}
        ineligible={ineligible}
        onBack={() => setView(MAIN)}
        onConfirm={async (person) => {
          try {
            await transferChannelOwnership(roomId, person.userId, view.mode);
          } finally {
            refreshAfterMemberChange(queryClient, roomId, share.workspaceId);
          }
          onClose();
        }}
      />
    );
  } else if (view.kind === 'admin') {
    const self = view.member.userId === me;
    inner = (
      <ConfirmView
        testID="share-admin-confirm"
        title={t('rooms:share.row.makeAdmin', 'Make channel admin')}
        text={
          self
            ? t('rooms:share.admin.textSelf', 'You will become an admin of this channel. Admins manage the channel and its automations, including removing other admins and members.')
            : t('rooms:share.admin.text', '{{name}} will become an admin of this channel. Admins manage the channel and its automations, including removing other admins and members.', {
                name: view.member.name,
              })
        }
        confirmLabel={t('rooms:share.row.makeAdmin', 'Make channel admin')}
        cancelLabel={t('common.cancel', 'Cancel')}
        onCancel={() => setView(MAIN)}
        onConfirm={async () => {
          await updateMemberRole(roomId, view.member.userId, 'ADMIN');
          refreshAfterMemberChange(queryClient, roomId, share.workspaceId);
          setView(MAIN);
        }}
      />
    );
  } else if (view.kind === 'cancel-invite') {
    const email = view.member.email ?? '';
    inner = (
      <ConfirmView
        testID="share-cancel-invite-confirm"
        title={t('rooms:share.invite.title', 'Cancel Invitation')}
        text={t('rooms:share.invite.text', 'Are you sure you want to cancel the invitation to {{email}}?', { email })}
        confirmLabel={t('rooms:share.invite.confirm', 'Cancel Invitation')}
        cancelLabel={t('rooms:share.invite.keep', 'Keep Invitation')}
        destructive
        onCancel={() => setView(MAIN)}
        onConfirm={async () => {
          try {
            await cancelChannelInvitation(roomId, email);
          } catch (e) {
            // A refusal carries the service's own words; anything else the error's message.
            const status = (e as { statusCode?: number }).statusCode;
            if (status !== undefined && status >= 400 && status < 500) throw new Error(serverRejectionReason(e) ?? t('rooms:share.invite.refused', 'Failed to cancel invitation.'));
            throw new Error(e instanceof Error && e.message ? e.message : t('rooms:share.invite.failed', 'Failed to cancel invitation. Please try again.'));
          }
          refreshAfterMemberChange(queryClient, roomId, share.workspaceId);
          setView(MAIN);
        }}
      />
    );
  } else if (view.kind === 'discard') {
    inner = (
      <ConfirmView
        testID="share-discard-confirm"
        title={t('rooms:share.discard.title', 'Discard changes?')}
        text={t('rooms:share.discard.text', 'You have unsaved changes. Are you sure you want to discard them?')}
        confirmLabel={t('rooms:share.discard.confirm', 'Discard')}
        cancelLabel={t('rooms:share.discard.keep', 'Keep editing')}
        destructive
        onCancel={() => setView(MAIN)}
        onConfirm={onClose}
      />
    );
  } else if (view.kind === 'errors') {
    inner = (
      <ErrorDetailsView
        failed={failed}
        onBack={() => setView(MAIN)}
        onCopy={async () => {
          if (await copyText(failed.map((f) => f.email).join(', '))) showSuccessToast(t('rooms:share.errors.copied', 'Addresses copied to clipboard'));
          else showErrorToast(t('rooms:share.errors.copyFailed', 'Could not copy the addresses'));
        }}
      />
    );
  }

  const sectionStyle = { gap: space(2) };
  return (
    <Modal isOpen onClose={requestClose} fullscreen={small} dismissible={!saving} containerStyles={{ width: px(theme.containerWidth.medium) }} accessibilityLabel={title}>
      <Modal.Header title={title} onClose={requestClose} closeDisabled={saving} />
      <Modal.Body>
        {inner ? (
          inner
        ) : (
          <View testID="share-dialog" style={{ gap: space(4) }}>
            {privateThread && !readOnly ? (
              <View style={{ gap: space(1) }}>
                <Body>{t('rooms:share.privateThread', 'Sharing it with other people will convert it into a channel.')}</Body>
                <Caption>{t('rooms:share.privateThreadNote', 'Note: Connected data sources will be unavailable for querying.')}</Caption>
              </View>
            ) : null}
            <PeoplePicker
              testID="share-add"
              picked={adds.map((a) => a.person)}
              onPick={(people) => void pick(people)}
              search={(q) => searchPeopleToAdd(roomId, share.workspaceId, q)}
              exclude={exclude}
              canAdd={mayAdd}
              onQueryChange={setTyped}
              onEscape={requestClose}
              placeholder={mayAdd ? t('rooms:share.picker.placeholder', 'Add people or search members') : t('rooms:share.picker.searchOnly', 'Search members')}
              autoFocus={!small}
            />
            {failed.length ? (
              <View
                testID="share-failed-banner"
                style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.red[5] }}
              >
                <Icon name="alert" size="small" color={theme.error} />
                <Text style={{ flex: 1 }}>{t('rooms:share.errors.banner', '{{count}} addresses could not be added', { count: failed.length })}</Text>
                <SButton size="xsmall" variant="ghost" label={t('rooms:share.errors.see', 'See error details')} onPress={() => setView({ kind: 'errors' })} />
              </View>
            ) : null}
            {adds.length ? (
              <View style={sectionStyle} testID="share-pending">
                <Caption weight="medium">{t('rooms:share.pending.heading', 'Adding {{count}} people', { count: adds.length })}</Caption>
                {adds.map((a) => (
                  <PendingRow
                    key={a.person.key}
                    person={a.person}
                    role={a.role}
                    disabled={saving}
                    onRole={(role) => setAdds((current) => current.map((c) => (c.person.key === a.person.key ? { ...c, role } : c)))}
                    onRemove={() => setAdds((current) => current.filter((c) => c.person.key !== a.person.key))}
                  />
                ))}
              </View>
            ) : null}
            <ScrollView style={{ maxHeight: small ? undefined : 320 }} onScroll={onScroll} scrollEventThrottle={100} testID="share-members">
              {members.isLoading ? <Loader /> : null}
              {members.isError ? <Caption intent="error">{t('rooms:share.loadFailed', 'Could not load members')}</Caption> : null}
              {list.map((member) => (
                <MemberRow
                  key={member.key}
                  member={member}
                  isSelf={member.userId === me}
                  pendingRole={roles[member.userId] ?? null}
                  roomTypeLabel={roomTypeLabel}
                  actions={
                    readOnly || member.isAgent
                      ? []
                      : memberRowActions(member, { currentUserId: me, currentRole: myRole, ownership, busy, ownerCanLeave: share.ownerCanLeave })
                  }
                  onAction={(action) => onRowAction(member, action)}
                />
              ))}
              {members.isFetchingNextPage ? <Loader /> : null}
            </ScrollView>
            {!readOnly && ownership?.canRecover ? (
              <View style={{ flexDirection: 'row' }}>
                <SButton
                  testID="share-appoint-owner"
                  size="small"
                  variant="outline"
                  leftIcon="star"
                  label={t('rooms:share.owner.appointTitle', 'Appoint a channel owner')}
                  disabled={busy}
                  onPress={() => setView({ kind: 'owner', mode: 'recover', initial: null })}
                />
              </View>
            ) : null}
            {!readOnly ? (
              <View style={sectionStyle}>
                <Caption weight="medium">{t('rooms:share.access.heading', 'General access')}</Caption>
                <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
                  <View style={{ width: 32, height: 32, borderRadius: 16, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.gray[5] }}>
                    <Icon name="lock" size="small" color={theme.secondary} />
                  </View>
                  <View style={{ flex: 1 }}>
                    <Text weight="medium">{t('rooms:share.access.restricted', 'Restricted')}</Text>
                    <Caption>{t('rooms:share.access.restrictedText', 'Only people with access can open with the link')}</Caption>
                  </View>
                </View>
              </View>
            ) : null}
          </View>
        )}
      </Modal.Body>
      {inner ? null : (
        <Modal.Footer>
          <View style={{ flex: 1, flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
            <SButton testID="share-copy-link" size="medium" variant="outline" intent="secondary" leftIcon="link" label={t('rooms:share.copyLink', 'Copy link')} onPress={copyLink} />
            {dirty ? (
              <Caption testID="share-pending-changes" intent="warning">
                {t('rooms:share.pendingChanges', 'Pending changes')}
              </Caption>
            ) : null}
          </View>
          <SButton
            testID="share-save"
            size="medium"
            intent="primary"
            variant="solid"
            label={dirty ? t('rooms:share.save.label', 'Save') : t('rooms:share.done', 'Done')}
            loading={saving}
            disabled={saving || (dirty && !atLeast(myRole, 'GUEST'))}
            onPress={save}
          />
        </Modal.Footer>
      )}
    </Modal>
  );
}
