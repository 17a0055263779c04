import React, { useState } from 'react';
import { Pressable, View } from 'react-native';

import { Body, Caption, Error as ErrorText, SButton, Text, TextInput } from '@/components/kit';
import { Modal } from '@/components/overlays';
import { isFetchError, serverRejectionReason } from '@/lib/api';
import { t } from '@/lib/i18n';
import { openExternalUrl, resolveNonAppWebUrl } from '@/lib/platform';
import { ESearchChannelType, useSearchChannels, type RoomMeta, type SearchedRoom } from '@/lib/rooms';
import { getEvidenceRoute, useChangeContextLink, useContextLinks, useRoomSeal, useSetRoomSeal, type ContextLink, type ContextLinkDirection } from '@/lib/shared-context';
import { px, space, useTheme } from '@/lib/theme';

import { Section, SwitchRow } from './fields';
import type { Translate } from './formLogic';
import { inactiveLinkReason } from './linkReasons';

// Whether the room keeps its context to itself, and the links through which rooms share context with it.

/** A failed seal or link change, in words. */
export function contextChangeErrorText(error: unknown): string {
  if (isFetchError(error) && error.statusCode === 403) return t('rooms:settings.context.forbidden', 'You don’t have permission to change this.');
  return serverRejectionReason(error) ?? t('rooms:settings.context.saveFailed', 'Couldn’t save. Try again.');
}

export function RoomContextSection({ room, disabled }: { room: RoomMeta; disabled?: boolean }) {
  const seal = useRoomSeal(room.id);
  const setSeal = useSetRoomSeal(room.id);
  const [confirmSeal, setConfirmSeal] = useState<boolean | null>(null);
  const [error, setError] = useState<string | null>(null);

  const applySeal = async (sealed: boolean) => {
    setError(null);
    try {
      await setSeal.mutateAsync(sealed);
      setConfirmSeal(null);
    } catch (failure) {
      setConfirmSeal(null);
      setError(contextChangeErrorText(failure));
    }
  };

  return (
    <View style={{ gap: space(6) }}>
      <Section title={t('rooms:settings.context.keepTitle', 'Keep context in this room')} testID="room-settings-seal">
        <SwitchRow
          testID="room-settings-seal-switch"
          label={t('rooms:settings.context.keepDetail', 'Stops this room from being used through links or workspace memory. Turning it off does not restore old links.')}
          accessibilityLabel={t('rooms:settings.context.keepTitle', 'Keep context in this room')}
          value={seal.data?.sealed === true}
          disabled={disabled || !seal.data?.canEdit || setSeal.isPending}
          onChange={(sealed) => setConfirmSeal(sealed)}
        />
        {error ? <ErrorText testID="room-settings-seal-error">{error}</ErrorText> : null}
      </Section>
      {confirmSeal !== null ? (
        <ConfirmDialog
          title={confirmSeal ? t('rooms:settings.context.sealConfirmTitle', 'Keep context in this room?') : t('rooms:settings.context.unsealConfirmTitle', 'Allow this room as a context source?')}
          text={
            confirmSeal
              ? t('rooms:settings.context.sealConfirmText', 'This removes the room from workspace memory and revokes its links. A notice is posted in this room.')
              : t('rooms:settings.context.unsealConfirmText', 'Eligible public context can enter workspace memory again. Previous links remain revoked.')
          }
          confirmLabel={t('rooms:settings.context.save', 'Save')}
          busy={setSeal.isPending}
          onCancel={() => setConfirmSeal(null)}
          onConfirm={() => void applySeal(confirmSeal)}
        />
      ) : null}
      <LinkList
        room={room}
        direction="incoming"
        title={t('rooms:settings.context.sourcesTitle', 'Linked sources')}
        caption={t('rooms:settings.context.sourcesDetail', 'The assistant can use these rooms through a direct link. Links do not carry source instructions or other links.')}
        disabled={disabled}
      />
      <LinkList
        room={room}
        direction="outgoing"
        title={t('rooms:settings.context.destinationsTitle', 'Rooms using this source')}
        caption={t('rooms:settings.context.destinationsDetail', 'These destinations can use this room’s history, files and future messages.')}
        disabled={disabled}
      />
    </View>
  );
}

function ConfirmDialog({ title, text, confirmLabel, busy, error, onCancel, onConfirm }: { title: string; text: string; confirmLabel: string; busy: boolean; error?: string | null; onCancel: () => void; onConfirm: () => void }) {
  return (
    <Modal isOpen onClose={busy ? undefined : onCancel} accessibilityLabel={title}>
      <Modal.Header title={title} closeDisabled={busy} />
      <Modal.Body style={{ gap: space(2) }}>
        <Body>{text}</Body>
        {error ? <ErrorText>{error}</ErrorText> : null}
      </Modal.Body>
      <Modal.Footer onCancel={onCancel} onConfirm={onConfirm} cancelButtonProps={{ disabled: busy }} confirmButtonProps={{ label: confirmLabel, loading: busy, disabled: busy, testID: 'room-settings-confirm' }} />
    </Modal>
  );
}

// Evidence is a web page of its own: in a browser it opens beside the app, from the shell in the system browser.
function openEvidence(link: ContextLink): void {
  const route = getEvidenceRoute(link.destinationId, link.sourceId);
  void openExternalUrl(resolveNonAppWebUrl(route) ?? route, { forceExternal: true });
}

interface LinkListProps {
  room: RoomMeta;
  direction: ContextLinkDirection;
  title: string;
  caption: string;
  disabled?: boolean;
}

function LinkList({ room, direction, title, caption, disabled }: LinkListProps) {
  const theme = useTheme();
  const [cursors, setCursors] = useState<string[]>([]);
  const cursor = cursors.length ? cursors[cursors.length - 1] : null;
  const page = useContextLinks(room.id, direction, cursor);
  const change = useChangeContextLink();
  const [removing, setRemoving] = useState<ContextLink | null>(null);
  const [removeError, setRemoveError] = useState<string | null>(null);
  const [adding, setAdding] = useState(false);
  const links = page.data?.links ?? [];

  const remove = async (link: ContextLink) => {
    setRemoveError(null);
    try {
      await change.mutateAsync({ action: 'remove', destinationId: link.destinationId, sourceId: link.sourceId });
      setRemoving(null);
    } catch (failure) {
      setRemoveError(contextChangeErrorText(failure));
    }
  };

  return (
    <Section title={title} caption={caption} testID={`room-settings-links-${direction}`}>
      {page.isError ? <ErrorText>{contextChangeErrorText(page.error)}</ErrorText> : null}
      {page.data && links.length === 0 ? <Caption>{t('rooms:settings.context.noLinks', 'No links.')}</Caption> : null}
      {links.map((link) => (
        <View
          key={`${link.destinationId}:${link.sourceId}`}
          testID={`room-settings-link-${direction === 'incoming' ? link.sourceId : link.destinationId}`}
          style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(3), borderRadius: px(theme.borderRadius.small), borderWidth: 1, borderColor: theme.border.subtle }}
        >
          <View style={{ flex: 1, minWidth: 0 }}>
            <Text weight="medium" numberOfLines={1}>
              {link.name || (link.active ? t('rooms:settings.context.linkedRoom', 'Linked room') : t('rooms:settings.linkReason.other', 'Inactive link'))}
            </Text>
            {link.active ? null : <Caption>{inactiveLinkReason(link.reason, t as Translate)}</Caption>}
          </View>
          {direction === 'incoming' && link.active ? (
            <SButton
              testID={`room-settings-evidence-${link.sourceId}`}
              size="xsmall"
              variant="ghost"
              label={t('rooms:settings.context.viewEvidence', 'View evidence')}
              onPress={() => openEvidence(link)}
            />
          ) : null}
          {link.canRemove ? (
            <SButton size="xsmall" variant="ghost" intent="error" label={t('rooms:settings.context.removeLink', 'Remove link')} disabled={disabled} onPress={() => setRemoving(link)} />
          ) : null}
        </View>
      ))}
      <View style={{ flexDirection: 'row', gap: space(2), flexWrap: 'wrap' }}>
        {cursors.length ? <SButton size="xsmall" variant="outline" intent="secondary" label={t('rooms:settings.context.firstPage', 'First page')} onPress={() => setCursors([])} /> : null}
        {page.data?.nextCursor ? (
          <SButton size="xsmall" variant="outline" intent="secondary" label={t('rooms:settings.context.more', 'More')} onPress={() => setCursors((list) => [...list, page.data!.nextCursor!])} />
        ) : null}
        {page.data?.canCreate ? (
          <SButton testID={`room-settings-add-link-${direction}`} size="xsmall" variant="outline" label={t('rooms:settings.context.addLink', 'Add link')} disabled={disabled} onPress={() => setAdding(true)} />
        ) : null}
      </View>
      {removing ? (
        <ConfirmDialog
          title={t('rooms:settings.context.removeTitle', 'Remove this link?')}
          text={t('rooms:settings.context.removeText', 'The destination will lose access through this link at its next read or assistant step.')}
          confirmLabel={t('rooms:settings.context.removeLink', 'Remove link')}
          busy={change.isPending}
          error={removeError}
          onCancel={() => {
            setRemoving(null);
            setRemoveError(null);
          }}
          onConfirm={() => void remove(removing)}
        />
      ) : null}
      {adding ? <AddLinkDialog room={room} direction={direction} onClose={() => setAdding(false)} /> : null}
    </Section>
  );
}

function AddLinkDialog({ room, direction, onClose }: { room: RoomMeta; direction: ContextLinkDirection; onClose: () => void }) {
  const theme = useTheme();
  const [query, setQuery] = useState('');
  const [chosen, setChosen] = useState<SearchedRoom | null>(null);
  const [error, setError] = useState<string | null>(null);
  const change = useChangeContextLink();
  const incoming = direction === 'incoming';
  // Sources must be channels; destinations may be any room of the same workspace.
  const search = useSearchChannels(query.trim(), { channelType: incoming ? ESearchChannelType.Channel : undefined, enabled: !chosen });
  const results = (search.data ?? []).filter((one) => one.id !== room.id && (!one.workspaceId || !room.workspaceId || one.workspaceId === room.workspaceId));
  const destinationId = incoming ? room.id : chosen?.id;
  const sourceId = incoming ? chosen?.id : room.id;
  // The destination's member count comes with its incoming links page.
  const destinationPage = useContextLinks(destinationId ?? null, 'incoming', null, !!chosen && !!destinationId);
  const memberCount = destinationPage.data?.memberCount;
  const label = incoming ? t('rooms:settings.context.sourceRoom', 'Source room') : t('rooms:settings.context.destinationRoom', 'Destination room');

  const create = async () => {
    if (!destinationId || !sourceId) return;
    setError(null);
    try {
      await change.mutateAsync({ action: 'add', destinationId, sourceId });
      onClose();
    } catch (failure) {
      setError(contextChangeErrorText(failure));
    }
  };

  return (
    <Modal isOpen onClose={change.isPending ? undefined : onClose} accessibilityLabel={t('rooms:settings.context.addLink', 'Add link')}>
      <Modal.Header title={t('rooms:settings.context.addLink', 'Add link')} closeDisabled={change.isPending} />
      <Modal.Body style={{ gap: space(3) }}>
        <Text weight="medium">{label}</Text>
        {chosen ? (
          <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <Text style={{ flex: 1 }} numberOfLines={1} testID="room-settings-link-chosen">
              {chosen.name}
            </Text>
            <SButton size="xsmall" variant="ghost" leftIcon="x" hideLabel label={t('rooms:settings.context.clearRoom', 'Choose another room')} onPress={() => setChosen(null)} />
          </View>
        ) : (
          <>
            <TextInput testID="room-settings-link-search" accessibilityLabel={label} value={query} onChangeText={setQuery} autoFocus />
            <View style={{ maxHeight: 240 }}>
              {results.map((one) => (
                <Pressable
                  key={one.id}
                  accessibilityRole="button"
                  onPress={() => setChosen(one)}
                  style={(state) => ({ padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: state.pressed ? theme.color.gray[10] : 'transparent' })}
                >
                  <Text numberOfLines={1}>{one.name}</Text>
                </Pressable>
              ))}
            </View>
          </>
        )}
        {chosen ? (
          <>
            {memberCount !== undefined ? <Body>{t('rooms:settings.context.memberCount', 'The destination currently has {{count}} members.', { count: memberCount })}</Body> : null}
            <Caption>
              {t('rooms:settings.context.addExplainer', 'The destination’s current and future members get the source’s history, files and future messages. A notice will be posted in both rooms.')}
            </Caption>
            <Caption>{t('rooms:settings.context.addInactive', 'If membership or source settings currently prevent sharing, the link is saved inactive and exposes no content.')}</Caption>
          </>
        ) : null}
        {error ? <ErrorText>{error}</ErrorText> : null}
      </Modal.Body>
      <Modal.Footer
        onCancel={onClose}
        onConfirm={() => void create()}
        cancelButtonProps={{ disabled: change.isPending }}
        confirmButtonProps={{ label: t('rooms:settings.context.createLink', 'Create link'), loading: change.isPending, disabled: !chosen || memberCount === undefined || change.isPending }}
      />
    </Modal>
  );
}
