import { useIsFocused, usePathname, useRouter } from 'expo-router';
import React, { useEffect, useMemo, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { Body, Caption, Error as ErrorText, SButton, showErrorToast, showSuccessToast, Text, TextInput } from '@/components/kit';
import { BorderedHeader, HeaderTrailingButton } from '@/components/Layout';
import { ShareDialog } from '@/components/Chat/share';
import { t } from '@/lib/i18n';
import {
  EChannelMembershipPolicy,
  EChannelVisibility,
  ERoomRole,
  ROOM_NAME_INPUT_MAX_UNITS,
  getRepliesEnabled,
  useChannelAccessSchema,
  useConvertRoom,
  useUpdateRoomMeta,
  validateRoomName,
  type RoomMeta,
} from '@/lib/rooms';
import { EHomeTab } from '@/lib/routes';
import { space, useTheme } from '@/lib/theme';

import { Choice, Section, SwitchRow } from './fields';
import {
  conversationTypeChoices,
  conversationTypeLabel,
  isEmptyPlan,
  needsChannelName,
  planSave,
  PRIVATE_CHANNEL_TYPE,
  roomTypeOf,
  runSave,
  saveErrorPlacement,
  saveErrorText,
  showMembershipField,
  showVisibilityField,
  snapPolicy,
  valuesFromRoom,
  type RoomSettingsValues,
  type Translate,
} from './formLogic';
import { useDefaultAgent, DefaultAgentField } from './DefaultAgentField';
import { RoomContextSection } from './RoomContextSection';
import { RoomSkillsSection } from './RoomSkillsSection';

export interface RoomSettingsRoom extends RoomMeta {
  /** The current user's role in the room (guest without a membership). */
  ownershipLevel: ERoomRole;
}

export interface RoomSettingsFormProps {
  room: RoomSettingsRoom;
  onClose: () => void;
  inSheet: boolean;
  onSavingChange?: (saving: boolean) => void;
}

const tr = t as Translate;

export function RoomSettingsHeader({ onClose, closeDisabled }: { onClose: () => void; closeDisabled?: boolean }) {
  return (
    <BorderedHeader>
      <Text testID="room-settings-title" accessibilityRole="header" weight="semibold" numberOfLines={1} style={{ flex: 1 }}>
        {t('rooms:settings.title', 'Settings')}
      </Text>
      <HeaderTrailingButton testID="room-settings-close" leftIcon="x" hideLabel label={t('rooms:settings.close', 'Close')} disabled={closeDisabled} onPress={onClose} />
    </BorderedHeader>
  );
}

export function RoomSettingsForm({ room, onClose, inSheet, onSavingChange }: RoomSettingsFormProps) {
  const theme = useTheme();
  const router = useRouter();
  const pathname = usePathname();
  const focused = useIsFocused();
  const schemaQuery = useChannelAccessSchema(room.id);
  const schema = schemaQuery.data;
  const updateMeta = useUpdateRoomMeta(room.id);
  const convert = useConvertRoom(room.id, room.workspaceId);
  const agent = useDefaultAgent(room);

  const originalType = roomTypeOf(room);
  const fromRoom = useMemo(
    () => valuesFromRoom(room, schema, agent.storedKey, getRepliesEnabled(room)),
    [room, schema, agent.storedKey],
  );
  // Untouched, the fields follow fresh room data; the first change takes a copy to edit and compare against.
  const [edit, setEdit] = useState<{ baseline: RoomSettingsValues; values: RoomSettingsValues } | null>(null);
  const [modelTouched, setModelTouched] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [sharing, setSharing] = useState(false);
  const values = edit?.values ?? fromRoom;
  const baseline = edit?.baseline ?? fromRoom;

  const savingRef = useRef(false);
  useEffect(() => onSavingChange?.(saving), [saving, onSavingChange]);

  const change = (next: Partial<RoomSettingsValues>) => setEdit((current) => ({ baseline: current?.baseline ?? fromRoom, values: { ...(current?.values ?? fromRoom), ...next } }));

  const typeChoices = conversationTypeChoices(schema, originalType);
  const askName = needsChannelName(originalType, values);
  const nameError = askName ? validateRoomName(tr, values.channelName) : undefined;
  const visibilityShown = showVisibilityField(schema);
  const membershipShown = showMembershipField(schema, values.visibility);
  const disabled = saving;

  const save = async () => {
    if (savingRef.current || nameError) return;
    const plan = planSave({
      original: baseline,
      values,
      originalType,
      schema,
      modelUpdate: agent.updateFor(values.modelKey, modelTouched),
    });
    if (isEmptyPlan(plan)) {
      showSuccessToast(t('rooms:settings.saved', 'Settings saved'));
      return;
    }
    savingRef.current = true;
    setSaving(true);
    setError(null);
    try {
      await runSave(plan, { updateMeta: (changes) => updateMeta.mutateAsync(changes), convert: (request) => convert.mutateAsync(request) });
      if (plan.convert && pathname.startsWith('/h/')) router.setParams({ tab: EHomeTab.Channels } as never);
      setError(null);
      setEdit(null);
      setModelTouched(false);
      showSuccessToast(t('rooms:settings.saved', 'Settings saved'));
    } catch (failure) {
      // The fields keep what the user chose; Save sends again from the first request.
      const text = saveErrorText(failure, tr);
      if (saveErrorPlacement(focused) === 'footer') setError(text);
      else showErrorToast(text);
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const visibilityTitle = (value: string) =>
    value === EChannelVisibility.MembersOnly
      ? t('rooms:settings.visibility.membersOnly', 'Members only')
      : value === EChannelVisibility.Workspace
        ? t('rooms:settings.visibility.workspace', 'Anyone in the team')
        : value === EChannelVisibility.Group
          ? t('rooms:settings.visibility.group', 'Groups')
          : conversationTypeLabel(value, tr);
  const visibilityDetail = (value: string) =>
    value === EChannelVisibility.MembersOnly
      ? t('rooms:settings.visibility.membersOnlyDetail', 'Only invited members can find it and join')
      : value === EChannelVisibility.Workspace
        ? t('rooms:settings.visibility.workspaceDetail', 'Anyone in the team can find it and join')
        : undefined;

  const isThread = originalType === 'THREAD' || (!!room.isThread && originalType !== PRIVATE_CHANNEL_TYPE);

  return (
    <View testID="room-settings-form" style={{ flex: 1, minHeight: 0 }}>
      <RoomSettingsHeader onClose={onClose} closeDisabled={saving} />
      <ScrollView style={{ flex: 1 }} contentContainerStyle={{ padding: space(4), gap: space(6), paddingBottom: inSheet ? space(8) : space(4) }}>
        <Section title={t('rooms:settings.replies.title', 'Threaded Replies')}>
          <SwitchRow
            testID="room-settings-replies"
            label={values.repliesEnabled ? t('rooms:settings.replies.enabled', 'Enabled') : t('rooms:settings.replies.disabled', 'Disabled')}
            accessibilityLabel={t('rooms:settings.replies.title', 'Threaded Replies')}
            value={values.repliesEnabled}
            disabled={disabled}
            onChange={(repliesEnabled) => change({ repliesEnabled })}
          />
        </Section>

        <DefaultAgentField
          agent={agent}
          value={values.modelKey}
          disabled={disabled}
          onChange={(modelKey) => {
            setModelTouched(true);
            change({ modelKey });
          }}
        />

        {/* The remote-coding default (owners of a channel, with remote machines on) takes this place in the order. */}

        {typeChoices.length > 0 ? (
          <Section title={t('rooms:settings.type.title', 'Conversation type')} testID="room-settings-type">
            {typeChoices.map((type) => (
              <Choice
                key={type}
                testID={`room-settings-type-${type}`}
                selected={values.conversationType === type}
                title={conversationTypeLabel(type, tr)}
                disabled={disabled}
                onPress={() => change({ conversationType: type })}
              />
            ))}
            {askName ? (
              <View style={{ gap: space(2) }}>
                <Text weight="medium">{t('rooms:settings.type.channelName', 'Channel name')}</Text>
                <TextInput
                  testID="room-settings-channel-name"
                  accessibilityLabel={t('rooms:settings.type.channelName', 'Channel name')}
                  placeholder={t('rooms:settings.type.channelNamePlaceholder', 'Name this channel')}
                  value={values.channelName}
                  maxLength={ROOM_NAME_INPUT_MAX_UNITS}
                  editable={!disabled}
                  onChangeText={(channelName: string) => change({ channelName })}
                />
                {nameError ? <ErrorText testID="room-settings-channel-name-error">{nameError}</ErrorText> : null}
                <Caption intent="warning">
                  {t(
                    'rooms:settings.type.convertWarning',
                    "Converting this direct message into a private channel can't be undone. It becomes a named, invite-only channel that you can add more people to.",
                  )}
                </Caption>
              </View>
            ) : null}
          </Section>
        ) : null}

        {schemaQuery.isError ? (
          <Caption testID="room-settings-schema-error" intent="error">
            {t('rooms:settings.schemaFailed', "Couldn't load this channel's visibility and membership settings. Close and reopen to try again.")}
          </Caption>
        ) : null}

        {!schemaQuery.isError && visibilityShown && schema ? (
          <Section title={t('rooms:settings.visibility.title', 'Channel visibility')} testID="room-settings-visibility">
            {schema.visibility.options.map((option) => (
              <Choice
                key={option.value}
                testID={`room-settings-visibility-${option.value}`}
                selected={values.visibility === option.value}
                title={visibilityTitle(option.value)}
                detail={visibilityDetail(option.value)}
                disabled={disabled}
                onPress={() => change({ visibility: option.value, membershipPolicy: snapPolicy(schema, option.value, values.membershipPolicy) })}
              />
            ))}
            {values.visibility !== baseline.visibility ? (
              <Caption testID="room-settings-visibility-notice">
                {values.visibility === EChannelVisibility.Workspace
                  ? t('rooms:settings.visibility.toTeam', 'Anyone in the team will be able to find and join this channel.')
                  : t('rooms:settings.visibility.toPrivate', 'This channel will no longer be discoverable; only current members keep access.')}
              </Caption>
            ) : null}
          </Section>
        ) : null}

        {!schemaQuery.isError && membershipShown ? (
          <Section title={t('rooms:settings.membership.title', 'Membership')} testID="room-settings-membership">
            {[EChannelMembershipPolicy.SubscribersOnly, EChannelMembershipPolicy.WorkspaceMembership]
              .filter((policy) => schema?.visibility.options.find((one) => one.value === values.visibility)?.allowedMembershipPolicies.includes(policy))
              .map((policy) => (
                <Choice
                  key={policy}
                  testID={`room-settings-membership-${policy}`}
                  selected={values.membershipPolicy === policy}
                  title={
                    policy === EChannelMembershipPolicy.SubscribersOnly
                      ? t('rooms:settings.membership.subscribers', 'Individual subscription')
                      : t('rooms:settings.membership.workspace', 'Team membership')
                  }
                  detail={
                    policy === EChannelMembershipPolicy.SubscribersOnly
                      ? t('rooms:settings.membership.subscribersDetail', 'Individually subscribed, or added by the admins')
                      : t('rooms:settings.membership.workspaceDetail', 'Entire team is auto-subscribed')
                  }
                  disabled={disabled}
                  onPress={() => change({ membershipPolicy: policy })}
                />
              ))}
          </Section>
        ) : null}

        {isThread ? (
          <Body testID="room-settings-add-people">
            <Text accessibilityRole="link" disabled={disabled} onPress={() => setSharing(true)} style={{ color: theme.color.blue[60] }}>
              {t('rooms:settings.thread.addPeople', 'Add people')}
            </Text>
            {t('rooms:settings.thread.addPeopleRest', ' to this thread to turn it into a channel.')}
          </Body>
        ) : null}

        <RoomSkillsSection room={room} disabled={disabled} />
        <RoomContextSection room={room} disabled={disabled} />
      </ScrollView>
      <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3), padding: space(4), borderTopWidth: 1, borderTopColor: theme.border.subtle }}>
        <View style={{ flex: 1, minWidth: 0 }}>{error ? <ErrorText testID="room-settings-error">{error}</ErrorText> : null}</View>
        <SButton testID="room-settings-save" label={t('rooms:settings.save', 'Save')} loading={saving} disabled={saving || !!nameError} onPress={() => void save()} />
      </View>
      {sharing ? <ShareDialog roomId={room.id} visible onClose={() => setSharing(false)} /> : null}
    </View>
  );
}
