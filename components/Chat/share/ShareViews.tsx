import { useQuery } from '@tanstack/react-query';
import React, { useState } from 'react';
import { Pressable, ScrollView, View } from 'react-native';

import { searchPeople } from '@/components/Chat/dm';
import { Body, Caption, Error as ErrorText, SButton, Text, TextInput, UserAvatar } from '@/components/kit';
import { resolveAvatarUri } from '@/lib/api';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

import type { FailedAddress } from './saveSummary';

// The dialog's inner views: each replaces the members list until it is confirmed or left with "Back".

export const OWNER_SEARCH_MIN_CHARS = 2;

export interface ChosenPerson {
  userId: string;
  name: string;
  email?: string | null;
  picture?: string | null;
}

function ViewFrame({ title, children, footer }: { title: string; children: React.ReactNode; footer: React.ReactNode }) {
  return (
    <View style={{ gap: space(4) }}>
      <Text size="medium" weight="semibold">
        {title}
      </Text>
      <View style={{ gap: space(3) }}>{children}</View>
      <View style={{ flexDirection: 'row', justifyContent: 'flex-end', gap: space(2), flexWrap: 'wrap' }}>{footer}</View>
    </View>
  );
}

function PersonLine({ person }: { person: ChosenPerson }) {
  return (
    <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(3) }}>
      <UserAvatar size="small" name={person.name} picture={resolveAvatarUri(person.picture ?? null)} />
      <View style={{ flex: 1, minWidth: 0 }}>
        <Text weight="medium" ellipsis>
          {person.name}
        </Text>
        {person.email ? <Caption ellipsis>{person.email}</Caption> : null}
      </View>
    </View>
  );
}

export interface OwnerViewProps {
  mode: 'recover' | 'transfer';
  initial: ChosenPerson | null;
  currentUserId: string | null;
  // People who may not be chosen (blocked or deactivated in this room's list).
  ineligible: ReadonlySet<string>;
  onBack(): void;
  onConfirm(person: ChosenPerson): Promise<void>;
}

/** "Appoint a channel owner" or "Transfer ownership": name the person, or search the workspace for one. */
export function OwnerView({ mode, initial, currentUserId, ineligible, onBack, onConfirm }: OwnerViewProps) {
  const theme = useTheme();
  const [chosen, setChosen] = useState<ChosenPerson | null>(initial);
  const [query, setQuery] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const trimmed = query.trim();
  const long = [...trimmed].length >= OWNER_SEARCH_MIN_CHARS;
  const results = useQuery({
    queryKey: ['search', 'people', 'owner', trimmed],
    queryFn: ({ signal }) => searchPeople(trimmed, signal),
    enabled: !chosen && long,
    staleTime: 30000,
    meta: { persist: false },
  });
  const eligible = (results.data ?? []).filter((p) => !ineligible.has(p.userId) && (mode === 'recover' || p.userId !== currentUserId));
  const title = mode === 'recover' ? t('rooms:share.owner.appointTitle', 'Appoint a channel owner') : t('rooms:share.owner.transferTitle', 'Transfer ownership');

  const confirm = async () => {
    if (!chosen) return;
    setBusy(true);
    setError(null);
    try {
      await onConfirm(chosen);
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : t('rooms:share.owner.failed', 'Could not change the owner. Please try again.'));
      setBusy(false);
    }
  };

  return (
    <ViewFrame
      title={title}
      footer={
        <>
          <SButton size="medium" variant="outline" intent="secondary" label={t('rooms:share.back', 'Back')} onPress={onBack} disabled={busy} />
          <SButton testID="share-owner-confirm" size="medium" label={title} onPress={confirm} disabled={!chosen} loading={busy} />
        </>
      }
    >
      {chosen ? (
        <View style={{ gap: space(3) }}>
          <PersonLine person={chosen} />
          <Body>
            {mode === 'recover'
              ? t('rooms:share.owner.appointText', '{{name}} will become an owner of this channel. Its tasks, webhooks, and connections stay with the channel.', { name: chosen.name })
              : t('rooms:share.owner.transferText', '{{name}} will become an owner and you will become an admin. The channel’s tasks, webhooks, and connections keep working.', {
                  name: chosen.name,
                })}
          </Body>
          <View style={{ flexDirection: 'row' }}>
            <SButton variant="ghost" size="small" label={t('rooms:share.owner.chooseOther', 'Choose someone else')} onPress={() => setChosen(null)} disabled={busy} />
          </View>
        </View>
      ) : (
        <View style={{ gap: space(2) }}>
          <Body intent="secondary">{t('rooms:share.owner.choose', 'Choose an active member of this channel’s workspace. They do not need to be in the channel yet.')}</Body>
          <TextInput
            testID="share-owner-search"
            value={query}
            onChangeText={setQuery}
            leftIcon="search"
            autoFocus
            placeholder={t('rooms:share.owner.search', 'Search workspace members')}
            accessibilityLabel={t('rooms:share.owner.search', 'Search workspace members')}
          />
          {!long ? (
            <Caption>{t('rooms:share.owner.tooShort', 'Type at least two characters to search')}</Caption>
          ) : results.isSuccess && eligible.length === 0 ? (
            <Caption>{t('rooms:share.owner.none', 'No eligible workspace members found')}</Caption>
          ) : (
            <View>
              {eligible.map((p) => (
                <Pressable
                  key={p.userId}
                  accessibilityRole="button"
                  onPress={() => setChosen({ userId: p.userId, name: p.name ?? p.email ?? '', email: p.email ?? null, picture: p.picture ?? null })}
                  style={{ paddingVertical: space(2), paddingHorizontal: space(2), borderRadius: px(theme.borderRadius.small) }}
                >
                  <PersonLine person={{ userId: p.userId, name: p.name ?? p.email ?? '', email: p.email, picture: p.picture }} />
                </Pressable>
              ))}
            </View>
          )}
        </View>
      )}
      {error ? <ErrorText>{error}</ErrorText> : null}
    </ViewFrame>
  );
}

export interface ConfirmViewProps {
  title: string;
  text: string;
  confirmLabel: string;
  cancelLabel: string;
  destructive?: boolean;
  onCancel(): void;
  onConfirm(): Promise<void> | void;
  testID?: string;
}

/** A question with two answers; a failure of the confirmed action is shown under the text. */
export function ConfirmView({ title, text, confirmLabel, cancelLabel, destructive, onCancel, onConfirm, testID }: ConfirmViewProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const confirm = async () => {
    setBusy(true);
    setError(null);
    try {
      await onConfirm();
    } catch (e) {
      setError(e instanceof Error ? e.message : String(e));
      setBusy(false);
    }
  };
  return (
    <ViewFrame
      title={title}
      footer={
        <>
          <SButton size="medium" variant="outline" intent="secondary" label={cancelLabel} onPress={onCancel} disabled={busy} />
          <SButton testID={testID} size="medium" intent={destructive ? 'error' : 'primary'} label={confirmLabel} onPress={confirm} loading={busy} />
        </>
      }
    >
      <Body>{text}</Body>
      {error ? <ErrorText>{error}</ErrorText> : null}
    </ViewFrame>
  );
}

export function ErrorDetailsView({ failed, onBack, onCopy }: { failed: readonly FailedAddress[]; onBack(): void; onCopy(): void }) {
  const theme = useTheme();
  return (
    <ViewFrame
      title={t('rooms:share.errors.title', '{{count}} addresses could not be added', { count: failed.length })}
      footer={
        <>
          <SButton size="medium" variant="outline" intent="secondary" label={t('rooms:share.back', 'Back')} onPress={onBack} />
          <SButton testID="share-copy-failed" size="medium" leftIcon="copy" label={t('rooms:share.errors.copy', 'Copy {{count}} addresses', { count: failed.length })} onPress={onCopy} />
        </>
      }
    >
      <ScrollView style={{ maxHeight: 280 }}>
        {failed.map((f) => (
          <View key={f.key} style={{ paddingVertical: space(2), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}>
            <Text weight="medium">{f.email}</Text>
            {f.error ? <Caption intent="error">{f.error}</Caption> : null}
          </View>
        ))}
      </ScrollView>
    </ViewFrame>
  );
}
