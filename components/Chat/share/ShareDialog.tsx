import { useQueryClient } from '@tanstack/react-query';
import React, { useCallback, useMemo, useState } from 'react';
import { ScrollView, View, type NativeScrollEvent, type NativeSyntheticEvent } from 'react-native';

import { Body, Caption, Loader, SButton, Text, showErrorToast, showInfoToast, showSuccessToast, showToast } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { LeaveOrRemoveDialog, roomTypeLabel as typeLabelOf } from '@/components/Chat/room-dialogs';
import { Modal } from '@/components/overlays';
import { serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import {
  ESectionSystemKey,
  batchAddRoomMembers,
  getRoomType,
  cancelChannelInvitation,
  previewRoomMemberAdds,
  transferChannelOwnership,
  updateMemberRole,
  type BatchAddReply,
} from '@/lib/rooms';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

import { MemberRow, PendingRow } from './MemberRow';
import { atLeast, canAddPeople, memberRowActions, type MemberRole, type RowAction } from './memberRules';
import { PeoplePicker } from './PeoplePicker';
import { summarizeSave, saveToasts, type FailedAddress, type RoleOutcome } from './saveSummary';
import { currentUserId, refreshAfterMemberChange, roomLink, searchPeopleToAdd, useShareRoom, type ShareMember } from './shareData';
import { ConfirmView, ErrorDetailsView, OwnerView, type ChosenPerson } from './ShareViews';
import type { PickedPerson } from './types';

export interface ShareDialogProps {
  roomId: string;
  /** "View members": the list only, nothing can be changed. */
  readOnly?: boolean;
  visible: boolean;
  onClose(): void;
}

type AddRole = 'MEMBER' | 'GUEST';
interface PendingAdd {
  person: PickedPerson;
  role: AddRole;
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
  const [memberQuery, setMemberQuery] = useState('');
  const share = useShareRoom(roomId, true, memberQuery.trim());
  const { room, roomName, myRole, list, members, ownership } = share;
  const [view, setView] = useState<InnerView>(MAIN);
  const [adds, setAdds] = useState<PendingAdd[]>([]);
  const [roles, setRoles] = useState<Record<string, MemberRole>>({});
  const [failed, setFailed] = useState<FailedAddress[]>([]);
  const [saving, setSaving] = useState(false);
  const [leave, setLeave] = useState<{ member?: ShareMember } | null>(null);

  const roleChanges = useMemo(() => Object.entries(roles).filter(([id, role]) => list.find((m) => m.userId === id)?.role !== role), [list, roles]);
  const dirty = adds.length > 0 || roleChanges.length > 0;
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

  // Addresses are checked with the service: those who already have access or cannot be added leave again.
  const pick = useCallback(
    async (people: PickedPerson[]) => {
      const fresh = people.filter((p) => !adds.some((a) => a.person.key === p.key));
      if (!fresh.length) return;
      setAdds((current) => [...current, ...fresh.map((person) => ({ person, role: 'MEMBER' as AddRole }))]);
      const emails = fresh.filter((p) => !p.userId && p.email).map((p) => p.email!);
      if (!emails.length) return;
      let entries: { email?: string; userId?: string | null; name?: string | null; status?: string }[] = [];
      try {
        const reply = (await previewRoomMemberAdds(roomId, { emails })) as { entries?: typeof entries } | null;
        entries = reply?.entries ?? [];
      } catch {
        return;
      }
      const byEmail = new Map(entries.map((e) => [String(e.email ?? '').toLowerCase(), e]));
      const refused = new Set(
        fresh.filter((p) => !p.userId && p.email && byEmail.has(p.email) && !['will_add', 'will_invite'].includes(String(byEmail.get(p.email)!.status))).map((p) => p.key),
      );
      setAdds((current) =>
        current.flatMap((add) => {
          if (refused.has(add.person.key)) return [];
          const entry = add.person.email && !add.person.userId ? byEmail.get(add.person.email) : undefined;
          if (!entry) return [add];
          const invite = entry.status === 'will_invite';
          return [{ ...add, person: { ...add.person, invite, userId: entry.userId ?? null, name: entry.name || add.person.name } }];
        }),
      );
      if (refused.size) {
        showInfoToast(t('rooms:share.pending.removed', 'Removed {{count}} addresses that already have access or cannot be added', { count: refused.size }));
      }
    },
    [adds, roomId],
  );

  const save = useCallback(async () => {
    if (!dirty) {
      onClose();
      return;
    }
    setSaving(true);
    const additions = adds.map((a) => a.person);
    try {
      const roleRun = Promise.all(
        roleChanges.map(([userId, role]) =>
          updateMemberRole(roomId, userId, role).then(
            (): RoleOutcome => ({ userId, ok: true }),
            (): RoleOutcome => ({ userId, ok: false }),
          ),
        ),
      );
      const batchRun: Promise<{ reply: BatchAddReply } | { error: unknown } | null> = adds.length
        ? batchAddRoomMembers(roomId, { members: adds.map((a) => ({ userId: a.person.userId ?? undefined, email: a.person.email ?? undefined, role: a.role })) }).then(
            (reply) => ({ reply }),
            (error: unknown) => ({ error }),
          )
        : Promise.resolve(null);
      const [roleResults, batch] = await Promise.all([roleRun, batchRun]);
      const summary = summarizeSave(additions, roleResults, batch);
      for (const toast of saveToasts(summary, adds.length, t)) {
        showToast({
          type: toast.type,
          title: toast.title,
          message: toast.message,
          action: toast.details ? { label: t('rooms:share.errors.see', 'See error details'), onPress: () => setView({ kind: 'errors' }) } : undefined,
        });
      }
      const applied = new Set(roleResults.filter((r) => r.ok).map((r) => r.userId));
      setRoles((current) => Object.fromEntries(Object.entries(current).filter(([id]) => !applied.has(id))));
      setAdds((current) => current.filter((a) => !summary.settledKeys.has(a.person.key)));
      setFailed(summary.failed);
      refreshAfterMemberChange(queryClient, roomId, share.workspaceId);
    } catch (e) {
      console.error('Failed to save changes:', e);
      showErrorToast(t('rooms:share.save.failed', 'Failed to save changes'), t('rooms:share.save.tryAgain', 'Please try again'));
    } finally {
      setSaving(false);
    }
  }, [adds, dirty, onClose, queryClient, roleChanges, roomId, share.workspaceId]);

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
    [me],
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
              onQueryChange={setMemberQuery}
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
