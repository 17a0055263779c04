import { useQuery } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useEffect, useMemo, useRef, useState } from 'react';
import { Pressable, TextInput as RNTextInput, View, type NativeSyntheticEvent, type TextInputKeyPressEventData } from 'react-native';

import { Caption, showErrorToast, Text, UserAvatar } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { useActiveWorkspace } from '@/components/Layout/ActiveWorkspace';
import { t } from '@/lib/i18n';
import { getDmParticipantUserIds, getRoomMembers, useGetRoomMeta, useUpsertLandingDM } from '@/lib/rooms';
import { UserStore } from '@/lib/storage';
import { px, space, useTheme } from '@/lib/theme';

import { dmRoomHref } from './dmRoute';
import { previewMessaging, useWorkspaceMembership } from './messagingCheck';
import { isEmailAddress, usePeopleSearch, type PersonResult } from './peopleSearch';
import { addressStep, addressVerdict, needsMessagingCheck, personVerdict } from './recipientRules';
import { isPendingRecipient, MAX_DM_RECIPIENTS, pendingRecipient, setDmRecipients, useDmRecipients, type DmRecipient } from './recipients';
import { useOpenOrCreateDM } from './useOpenOrCreateDM';

export interface RecipientFieldProps {
  /** The room the field sits in: the landing direct message, or an existing one whose other members start as chips. */
  roomId: string;
  onChange?: (recipients: readonly DmRecipient[]) => void;
}

interface Suggestion {
  key: string;
  recipient: DmRecipient;
  /** The search's person; absent for a typed address offered as an invitee. */
  person?: PersonResult;
  invite: boolean;
}

function currentUser(): { id?: string; email?: string } {
  try {
    const user = UserStore.getItem();
    return { id: user?.id, email: typeof user?.email === 'string' ? user.email : undefined };
  } catch {
    return {};
  }
}

const cannotMessage = (name: string) => showErrorToast(t('chat.dm.cannotMessage', '{{name}} can’t be messaged here', { name }));
const checkFailed = (name: string) => showErrorToast(t('chat.dm.checkFailed', 'Couldn’t check {{name}} just now — try again', { name }));
const recipientOf = (p: PersonResult): DmRecipient => ({ id: p.userId, name: p.name || p.email || p.userId, email: p.email });

/** The "To:" field of a new direct message: chips of the chosen people, suggestions from the people search. */
export function RecipientField({ roomId, onChange }: RecipientFieldProps) {
  const theme = useTheme();
  const { workspace } = useActiveWorkspace();
  const meta = useGetRoomMeta(roomId);
  const { landingDm } = useUpsertLandingDM(workspace?.id);
  const landingId = landingDm?.channelId;
  const isLanding = meta.data?.type === 'LANDING_DM' || (!!landingId && landingId === roomId);
  const openOrCreate = useOpenOrCreateDM({ isLandingDm: isLanding });
  const user = currentUser();
  const me = user.id;
  const router = useRouter();

  const kept = useDmRecipients(roomId);
  // In an existing direct message the chips start as its other members.
  const members = useQuery({
    queryKey: ['room', 'room', roomId, 'members', 'recipients'],
    queryFn: () => getRoomMembers(roomId),
    enabled: !!meta.data && !isLanding && !!meta.data.isDm,
    meta: { persist: false },
  });
  const initial = useMemo<DmRecipient[]>(() => {
    if (isLanding || !meta.data?.isDm) return [];
    const ids = getDmParticipantUserIds(meta.data.canonicalName, me);
    const byId = new Map((members.data ?? []).map((m) => [m.userId ?? m.id, m]));
    return ids.map((id) => ({ id, name: byId.get(id)?.name ?? id, email: byId.get(id)?.email ?? undefined }));
  }, [isLanding, meta.data, members.data, me]);
  const chosen = kept.length > 0 || isLanding ? kept : initial;

  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const input = useRef<RNTextInput>(null);
  const search = usePeopleSearch(text);
  const membership = useWorkspaceMembership(workspace?.id, (search.data ?? []).map((p) => p.userId));
  const full = chosen.length >= MAX_DM_RECIPIENTS;
  // Checks run after the choice: the newest selection is the one they add to, and each person is asked once at a time.
  const latest = useRef(chosen);
  useEffect(() => {
    latest.current = chosen;
  }, [chosen]);
  const checking = useRef(new Set<string>());
  const landingTarget = isLanding ? roomId : landingId;

  const suggestions = useMemo<Suggestion[]>(() => {
    const typed = text.trim().toLowerCase();
    if (!typed || (search.answeredFor !== typed && search.answeredFor !== text.trim())) return [];
    const taken = new Set(chosen.map((r) => r.id));
    const people = (search.data ?? [])
      .filter((p) => p.userId !== me && !taken.has(p.userId))
      // Someone the workspace check says is outside would join through an invitation.
      .map((p: PersonResult): Suggestion => ({ key: p.userId, recipient: recipientOf(p), person: p, invite: !!membership && needsMessagingCheck(p.userId, membership) }));
    const matched = (search.data ?? []).some((p) => p.email?.toLowerCase() === typed);
    if (isEmailAddress(typed) && !matched && !taken.has(`pending:${typed}`)) {
      people.unshift({ key: `pending:${typed}`, recipient: pendingRecipient(typed), invite: true });
    }
    return people;
  }, [text, search.answeredFor, search.data, chosen, me, membership]);

  const current = suggestions.length ? active % suggestions.length : 0;

  const apply = (next: readonly DmRecipient[]) => {
    onChange?.(next);
    const target = isLanding ? roomId : landingId;
    if (next.length === 0) {
      if (target) setDmRecipients(target, []);
      // Removing the last one goes back to the landing conversation.
      if (!isLanding && landingId) router.replace(dmRoomHref(landingId) as never);
      return;
    }
    if (next.some(isPendingRecipient)) {
      // Someone must be invited first: the landing conversation stays and remembers the choice.
      if (target) setDmRecipients(target, next);
      return;
    }
    if (target) setDmRecipients(target, next);
    void openOrCreate(
      next.map((r) => r.id),
      { query: 'selecting=true', replace: true, recipients: next },
    );
  };

  const add = (recipient: DmRecipient) => {
    const current = latest.current;
    if (current.length >= MAX_DM_RECIPIENTS || current.some((r) => r.id === recipient.id)) return;
    apply([...current, recipient]);
  };

  /** Asks the service about someone before adding them: a refusal or a failed check is told, nothing is added. */
  const addAfterCheck = async (recipient: DmRecipient, allowed: (landing: string) => Promise<boolean>) => {
    if (checking.current.has(recipient.id)) return;
    checking.current.add(recipient.id);
    try {
      if (!landingTarget) throw new Error('The landing direct message is not known yet');
      if (await allowed(landingTarget)) add(recipient);
      else cannotMessage(recipient.name);
    } catch {
      checkFailed(recipient.name);
    } finally {
      checking.current.delete(recipient.id);
    }
  };

  const choosePerson = (person: PersonResult) => {
    setText('');
    setOpen(false);
    const recipient = recipientOf(person);
    if (full || chosen.some((r) => r.id === recipient.id)) return;
    if (!needsMessagingCheck(person.userId, membership)) {
      add(recipient);
      return;
    }
    void addAfterCheck(recipient, async (landing) => personVerdict(await previewMessaging(landing, { email: person.email, userId: person.userId })) === 'allowed');
  };

  const addTypedAddress = () => {
    const step = addressStep(text, chosen, { answeredFor: search.answeredFor, isError: search.isError, data: search.data }, user);
    const typed = text.trim().toLowerCase();
    switch (step.kind) {
      case 'not-an-address':
      case 'wait':
        return;
      case 'already-chosen':
        setText('');
        return;
      case 'search-failed':
        checkFailed(typed);
        void search.refetch();
        return;
      case 'refused':
        cannotMessage(typed);
        return;
      case 'suggested':
        choosePerson(step.person);
        return;
      case 'ask-service': {
        setOpen(false);
        const { email } = step;
        if (full) return;
        void addAfterCheck(pendingRecipient(email), async (landing) => {
          const pending = addressVerdict(await previewMessaging(landing, { email })) === 'pending';
          // Only the address asked about is cleared; the user may have typed on meanwhile.
          if (pending) setText((current) => (current.trim().toLowerCase() === email ? '' : current));
          return pending;
        });
        return;
      }
    }
  };

  const choose = (suggestion: Suggestion) => {
    if (suggestion.person) choosePerson(suggestion.person);
    else addTypedAddress();
  };

  const onKeyPress = (event: NativeSyntheticEvent<TextInputKeyPressEventData>) => {
    const key = event.nativeEvent.key;
    if (key === 'ArrowDown' && suggestions.length) {
      event.preventDefault();
      setActive((i) => (i + 1) % suggestions.length);
    } else if (key === 'ArrowUp' && suggestions.length) {
      event.preventDefault();
      setActive((i) => (i - 1 + suggestions.length) % suggestions.length);
    } else if (key === 'Escape') {
      setOpen(false);
    } else if (key === 'Enter') {
      event.preventDefault();
      if (open && suggestions[current]) choose(suggestions[current]);
      else addTypedAddress();
    } else if (key === 'Backspace' && text === '' && chosen.length > 0) {
      apply(chosen.slice(0, -1));
    }
  };

  return (
    <View style={{ flex: 1, position: 'relative', zIndex: 10 }} testID="dm-recipient-field">
      <View style={{ flexDirection: 'row', flexWrap: 'wrap', alignItems: 'center', gap: space(1), minHeight: 32 }}>
        <Text color={theme.secondary}>{t('chat.dm.to', 'To:')}</Text>
        {chosen.map((recipient) => (
          <View
            key={recipient.id}
            style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), height: 24, borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.gray[10] }}
          >
            <Text size="small" numberOfLines={1}>
              {recipient.name}
            </Text>
            <Pressable
              accessibilityRole="button"
              accessibilityLabel={t('chat.dm.removeRecipient', 'Remove {{name}}', { name: recipient.name })}
              onPress={() => apply(chosen.filter((r) => r.id !== recipient.id))}
            >
              <Icon name="x" size="xsmall" intent="secondary" />
            </Pressable>
          </View>
        ))}
        <RNTextInput
          ref={input}
          value={text}
          editable={!full}
          onChangeText={(value) => {
            setText(value);
            setActive(0);
            setOpen(true);
          }}
          onKeyPress={onKeyPress}
          onFocus={() => setOpen(true)}
          placeholder={chosen.length === 0 ? t('chat.dm.recipientsPlaceholder', 'Add people or email...') : ''}
          placeholderTextColor={theme.secondary}
          accessibilityLabel={t('chat.dm.recipientsLabel', 'Recipients')}
          style={{ flex: 1, minWidth: 120, color: theme.primary, fontSize: 14, outlineStyle: 'none' } as never}
        />
      </View>
      {open && suggestions.length > 0 ? (
        <View
          accessibilityRole="menu"
          style={{
            position: 'absolute',
            top: 36,
            left: 0,
            right: 0,
            maxHeight: 280,
            padding: space(1),
            borderRadius: px(theme.borderRadius.medium),
            backgroundColor: theme.panel.overlay,
            borderWidth: 1,
            borderColor: theme.border.subtle,
          }}
        >
          {suggestions.map((suggestion, index) => (
            <Pressable
              key={suggestion.key}
              accessibilityRole="menuitem"
              accessibilityState={{ selected: index === current }}
              onPress={() => choose(suggestion)}
              style={{ flexDirection: 'row', alignItems: 'center', gap: space(2), padding: space(2), borderRadius: px(theme.borderRadius.small), backgroundColor: index === current ? theme.color.gray[10] : 'transparent' }}
            >
              <UserAvatar name={suggestion.recipient.name} size="small" />
              <View style={{ flex: 1 }}>
                <Text numberOfLines={1}>{suggestion.recipient.name}</Text>
                {suggestion.invite ? (
                  <Caption>{t('chat.dm.sendInvite', 'Send invite to join this DM')}</Caption>
                ) : suggestion.recipient.email ? (
                  <Caption numberOfLines={1}>{suggestion.recipient.email}</Caption>
                ) : null}
              </View>
            </Pressable>
          ))}
        </View>
      ) : null}
    </View>
  );
}
