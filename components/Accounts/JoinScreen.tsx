import { useQueryClient } from '@tanstack/react-query';
import { useRouter } from 'expo-router';
import React, { useEffect, useState, type ReactNode } from 'react';
import { ScrollView, View } from 'react-native';

import { PageTitle } from '@/components/frame/PageTitle';
import { Icon } from '@/components/kit/icons';
import { Body, Caption, Loader, SButton, Subtitle, TextButton, Title } from '@/components/kit';
import { FetchError } from '@/lib/api';
import { t } from '@/lib/i18n';
import { useAuthContext } from '@/lib/identity';
import { COMPOSE_ROUTE } from '@/lib/routes';
import { ActiveWorkspaceIdStore, WelcomeConfettiPendingStore } from '@/lib/storage';
import { halfSpace, px, useTheme } from '@/lib/theme';
import {
  acceptInvitation,
  postUsersOnboarding,
  refetchMyWorkspaces,
  resolveInviteShared,
  setActiveWorkspace,
  type AcceptedInvitation,
  type PendingInvitation,
} from '@/lib/workspaces';

export type AcceptOutcome =
  | { kind: 'accepted'; reply: AcceptedInvitation; switched: boolean }
  | { kind: 'otherAddress'; email: string; hasAccount: boolean }
  | { kind: 'failed'; message: string };

// One acceptance per account and token: a remount (or a second render pass) joins the call already made.
const acceptances = new Map<string, Promise<AcceptOutcome>>();
const celebrated = new Set<string>();

async function runAcceptance(token: string): Promise<AcceptOutcome> {
  try {
    const reply = await acceptInvitation(token);
    let switched = false;
    if (reply.workspaceId) {
      try {
        await setActiveWorkspace(reply.workspaceId);
        ActiveWorkspaceIdStore.setItem(reply.workspaceId);
        switched = true;
      } catch {
        // the membership stands; the workspace can be picked later
      }
    }
    return { kind: 'accepted', reply, switched };
  } catch (e) {
    if (e instanceof FetchError && e.statusCode === 403) {
      const invite = await resolveInviteShared(token).catch(() => null);
      if (invite?.email) return { kind: 'otherAddress', email: invite.email, hasAccount: invite.hasAccount !== false };
    }
    const message = e instanceof Error && e.message ? e.message : '';
    return { kind: 'failed', message: message || t('workspaces.join.failed', 'Failed to accept invitation') };
  }
}

const acceptanceKey = (accountId: string | null | undefined, token: string) => `${accountId ?? ''}\n${token}`;

export function acceptInvitationOnce(accountId: string | null | undefined, token: string): Promise<AcceptOutcome> {
  const key = acceptanceKey(accountId, token);
  let flight = acceptances.get(key);
  if (!flight) {
    flight = runAcceptance(token);
    acceptances.set(key, flight);
  }
  return flight;
}

/** Where an accepted invitation leads: its room, else the compose page. */
export function joinedRoute(reply: AcceptedInvitation): string {
  return reply.channelId ? `/r/${encodeURIComponent(reply.channelId)}` : COMPOSE_ROUTE;
}

function JoinCard({ icon, children }: { icon: 'user-add' | 'mail' | 'warning'; children: ReactNode }) {
  const theme = useTheme();
  return (
    <ScrollView style={{ flex: 1, backgroundColor: theme.panel.body }} contentContainerStyle={{ flexGrow: 1, alignItems: 'center', justifyContent: 'center', padding: px(theme.spacing[6]) }}>
      <View
        style={{
          width: '100%',
          maxWidth: px(theme.containerWidth.small),
          padding: px(theme.spacing[8]),
          gap: px(theme.spacing[4]),
          borderRadius: px(theme.borderRadius.large),
          borderWidth: px(theme.borderWidth.thin),
          borderColor: theme.border.subtle,
          backgroundColor: theme.panel.card,
          alignItems: 'center',
        }}
      >
        <View style={{ width: px(theme.sizing[1]), height: px(theme.sizing[1]), borderRadius: px(theme.sizing[1]) / 2, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.color.blue[5] }}>
          <Icon name={icon} size="large" color={theme.color.blue[70]} />
        </View>
        {children}
      </View>
    </ScrollView>
  );
}

function FailureCard({ message, onRetry }: { message: string; onRetry(): void }) {
  return (
    <JoinCard icon="warning">
      <Body role="alert" center>
        {message}
      </Body>
      <SButton block intent="primary" label={t('workspaces.join.retry', 'Try again')} onPress={onRetry} />
    </JoinCard>
  );
}

function AcceptToken({ token }: { token: string }) {
  const router = useRouter();
  const queryClient = useQueryClient();
  const auth = useAuthContext();
  const accountId = auth.activeAccountId;
  const [held, setHeld] = useState<{ token: string; outcome: AcceptOutcome } | null>(null);
  const [signingIn, setSigningIn] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const outcome = held?.token === token ? held.outcome : null;

  useEffect(() => {
    let live = true;
    void acceptInvitationOnce(accountId, token).then((result) => {
      // A reply for a token this page no longer shows is dropped.
      if (!live) return;
      if (result.kind === 'accepted') {
        void refetchMyWorkspaces(queryClient);
        if (result.switched && !celebrated.has(acceptanceKey(accountId, token))) {
          celebrated.add(acceptanceKey(accountId, token));
          try {
            WelcomeConfettiPendingStore.setItem(true);
          } catch {
            // no celebration without a user scope
          }
        }
        router.replace(joinedRoute(result.reply) as never);
        return;
      }
      setHeld({ token, outcome: result });
    });
    return () => {
      live = false;
    };
  }, [accountId, attempt, queryClient, router, token]);

  if (!outcome) return <Loader size="large" message={t('workspaces.join.accepting', 'Joining the team...')} />;

  if (outcome.kind === 'otherAddress') {
    const signIn = async () => {
      setSigningIn(true);
      const options = { loginHint: outcome.email, returnTo: `/join?token=${encodeURIComponent(token)}`, inviteToken: token, addAccount: true };
      try {
        await (outcome.hasAccount ? auth.login(options) : auth.signUp(options));
      } catch (e) {
        console.error('Signing in as the invited address failed:', e);
        setSigningIn(false);
      }
    };
    return (
      <JoinCard icon="mail">
        <Title size="large" weight="semibold" center>
          {t('workspaces.join.otherAddressTitle', 'Wrong account')}
        </Title>
        <Body intent="secondary" center>
          {t('workspaces.join.otherAddress', 'This invitation was sent to {{email}}. Sign in as that address to accept it.', { email: outcome.email })}
        </Body>
        <SButton block intent="primary" label={t('workspaces.join.signIn', 'Sign in')} loading={signingIn} onPress={() => void signIn()} />
      </JoinCard>
    );
  }

  if (outcome.kind === 'accepted') return <Loader size="large" />;

  return (
    <FailureCard
      message={outcome.message}
      onRetry={() => {
        // A fresh acceptance for the same token.
        acceptances.delete(acceptanceKey(accountId, token));
        setHeld(null);
        setAttempt((n) => n + 1);
      }}
    />
  );
}

function PendingInvitations() {
  const router = useRouter();
  const theme = useTheme();
  const [state, setState] = useState<{ invitations: PendingInvitation[] } | { failed: true } | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    let live = true;
    postUsersOnboarding().then(
      (outcome) => {
        if (!live) return;
        if (outcome.status === 'pending_invitations') setState({ invitations: outcome.invitations ?? [] });
        else router.replace(COMPOSE_ROUTE as never);
      },
      () => {
        if (live) setState({ failed: true });
      },
    );
    return () => {
      live = false;
    };
  }, [attempt, router]);

  if (!state) return <Loader size="large" />;
  if ('failed' in state) {
    return (
      <FailureCard
        message={t('workspaces.join.loadFailed', 'Failed to load invitations.')}
        onRetry={() => {
          setState(null);
          setAttempt((n) => n + 1);
        }}
      />
    );
  }
  return (
    <JoinCard icon="user-add">
      <Title size="large" weight="semibold" center>
        {t('workspaces.join.invitedTitle', 'You’re invited')}
      </Title>
      {state.invitations.length === 0 ? (
        <Body intent="secondary" center>
          {t('workspaces.join.none', 'No pending invitations')}
        </Body>
      ) : (
        <View role="list" style={{ alignSelf: 'stretch', gap: px(theme.spacing[2]) }}>
          {state.invitations.map((invitation) => (
            <View
              role="listitem"
              key={invitation.id}
              style={{ padding: px(theme.spacing[3]), gap: halfSpace(0), borderRadius: px(theme.borderRadius.medium), backgroundColor: theme.color.gray[0] }}
            >
              <Subtitle size="small" weight="semibold">
                {`${t('workspaces.join.team', 'Team:')} ${invitation.workspaceName ?? invitation.workspaceId}`}
              </Subtitle>
              <Caption>{`${t('workspaces.join.invitedAs', 'Invited as')} ${invitation.role.toLowerCase()}`}</Caption>
            </View>
          ))}
        </View>
      )}
      {state.invitations.length > 0 ? (
        <Caption center>{t('workspaces.join.openEmail', 'Open your email invitation link to accept.')}</Caption>
      ) : null}
      <View style={{ flexDirection: 'row', gap: px(theme.spacing[1]), alignItems: 'center' }}>
        <Caption>{t('workspaces.join.notNow', 'Not now?')}</Caption>
        <TextButton size="xsmall" label={t('workspaces.join.back', 'Go back to Corvessa')} onPress={() => router.replace(COMPOSE_ROUTE as never)} />
      </View>
    </JoinCard>
  );
}

/** The invitation page: accepts the token of its link, or lists the invitations waiting for this user. */
export function JoinScreen({ token }: { token?: string }) {
  return (
    <>
      <PageTitle name={t('workspaces.join.title', 'Join workspace')} />
      {token ? <AcceptToken key={token} token={token} /> : <PendingInvitations />}
    </>
  );
}
