import React, { useEffect, useRef, useState } from 'react';
import { ScrollView, View } from 'react-native';

import { Loader, SButton, TextButton, EmptyState } from '@/components/kit';
import { showErrorToast } from '@/components/kit/toastStore';
import { inviteRedemptionAttempted, markInviteRedemptionAttempted } from '@/components/Login/invites';
import { AppDownloadLink } from '@/components/Login/LandingDownloads';
import { CONTENT_COLUMN_MAX_WIDTH } from '@/components/Login/SignInCard';
import { logoutRequest } from '@/lib/accounts';
import { t } from '@/lib/i18n';
import { useAuthContext, getAccountIdFromUser, isAddAccountInProgress } from '@/lib/identity';
import { isInDesktopShell } from '@/lib/platform';
import { UserStore } from '@/lib/storage';
import { mediumLowShadowCss, EColorScheme, px, useTheme } from '@/lib/theme';
import { resolveInviteShared } from '@/lib/workspaces';

import { sameInvitedAddress } from './copy';
import { GateScreenContainer } from './GateScreen';
import { useResolvedInvite, type InviteResolver } from './useResolvedInvite';

const K = 'contexts.auth.verifyEmail';

// In a browser a sign-in leaves the page by redirect, so busy states stay up after it starts.
export const loginRedirectsPage = () => !isInDesktopShell();

function storedEmail(): string | undefined {
  try {
    const email = UserStore.getItem()?.email;
    return typeof email === 'string' && email ? email : undefined;
  } catch {
    return undefined;
  }
}

export interface VerifyEmailScreenProps {
  workspaceToken?: string | null;
  returnTo?: string;
  resolveInvite?: InviteResolver;
}

export function VerifyEmailScreen({ workspaceToken, returnTo, resolveInvite = resolveInviteShared }: VerifyEmailScreenProps) {
  const auth = useAuthContext();
  const theme = useTheme();
  const token = workspaceToken || null;
  const addingAccount = isAddAccountInProgress();
  const contextEmail = typeof auth.user?.email === 'string' ? auth.user.email : undefined;
  const shownEmail = addingAccount ? contextEmail : (storedEmail() ?? contextEmail);
  const { resolved, isResolving } = useResolvedInvite(token, resolveInvite);
  const wrongAccount = !!resolved?.email && !!shownEmail && !sameInvitedAddress(resolved.email, shownEmail);

  const [checking, setChecking] = useState(false);
  const [inviteBusy, setInviteBusy] = useState(() => !!token && !inviteRedemptionAttempted(token));
  const lastHandled = useRef<string | null>(null);

  const signInWith = async (run: () => Promise<void>, failure: string) => {
    try {
      await run();
    } catch (error) {
      console.error(failure, error);
      setInviteBusy(false);
      return;
    }
    if (!loginRedirectsPage()) setInviteBusy(false);
  };

  useEffect(() => {
    if (token && token === lastHandled.current) return;
    /* eslint-disable react-hooks/set-state-in-effect -- the busy state follows the invitation as it resolves */
    if (!token || inviteRedemptionAttempted(token)) {
      setInviteBusy(false);
      return;
    }
    setInviteBusy(true);
    if (isResolving) return;
    if (wrongAccount) {
      setInviteBusy(false);
      return;
    }
    /* eslint-enable react-hooks/set-state-in-effect */
    lastHandled.current = token;
    markInviteRedemptionAttempted(token);
    void signInWith(() => auth.login({ returnTo, addAccount: false, inviteToken: token, loginHint: shownEmail }), 'Invitation-backed verification failed:');
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token, returnTo, shownEmail, isResolving, wrongAccount]);

  if (inviteBusy || (token && isResolving)) {
    return (
      <GateScreenContainer background={theme.colorScheme === EColorScheme.Dark ? theme.background : theme.panel.dock}>
        <Loader size="large" />
      </GateScreenContainer>
    );
  }

  const checkVerified = async () => {
    setChecking(true);
    const failed = () => showErrorToast(t(`${K}.refreshErrorTitle`, 'Could not confirm verification'), t(`${K}.refreshErrorBody`, 'Please try again.'));
    try {
      const result = await auth.refreshSession();
      if (result === 'failed') failed();
      else if (result === 'unverified') {
        showErrorToast(
          t(`${K}.notYetVerifiedTitle`, "We couldn't confirm your email yet"),
          t(`${K}.notYetVerifiedBody`, 'Open the verification link we sent, then try again.'),
        );
      }
    } catch (error) {
      console.error('Failed to refresh after email verification:', error);
      failed();
    } finally {
      setChecking(false);
    }
  };

  const signInAsInvited = () => {
    if (!token || !resolved?.email) return;
    const email = resolved.email;
    setInviteBusy(true);
    void signInWith(
      () =>
        resolved.hasAccount === false
          ? auth.signUp({ loginHint: email, returnTo, inviteToken: token, addAccount: true })
          : auth.login({ returnTo, addAccount: true, inviteToken: token, loginHint: email }),
      'Signing in as the invited address failed:',
    );
  };

  const redeemInvitation = () => {
    if (!token) return;
    setInviteBusy(true);
    void signInWith(() => auth.login({ returnTo, addAccount: false, inviteToken: token, loginHint: shownEmail }), 'Invitation-backed verification failed:');
  };

  const returnAccountId = auth.previousAccountId ?? auth.activeAccountId;
  const showBackToApp = addingAccount && !!returnAccountId && returnAccountId !== getAccountIdFromUser(auth.user);
  const back = () => {
    if (showBackToApp) {
      void auth.cancelAddAccount().catch((error) => console.error('Returning to the previous account failed:', error));
    } else {
      void auth
        .logout(logoutRequest('verifyEmailSignOut'))
        .catch((error) => console.error('Logout from verify-email gate failed:', error));
    }
  };

  let description: string;
  if (wrongAccount) {
    description = t(`${K}.invitedAddressDiffers`, 'This invitation was sent to {{invited}}. Sign in as that address to accept it.', { invited: resolved!.email });
  } else if (shownEmail) {
    description = t(`${K}.descriptionWithEmail`, 'To continue, click the verification link sent to {{email}}', { email: shownEmail });
  } else {
    description = t(`${K}.description`, 'To continue, click the verification link we emailed you');
  }

  return (
    <GateScreenContainer>
      <ScrollView contentContainerStyle={{ flexGrow: 1, alignItems: 'center', justifyContent: 'center', padding: px(theme.spacing[4]) }}>
        <View
          style={{
            width: '100%',
            maxWidth: CONTENT_COLUMN_MAX_WIDTH,
            alignItems: 'center',
            paddingHorizontal: px(theme.spacing[6]),
            paddingVertical: px(theme.spacing[8]),
            borderRadius: px(theme.borderRadius.large),
            borderWidth: px(theme.borderWidth.thin),
            borderColor: theme.border.subtle,
            backgroundColor: theme.panel.card,
            // a lifted card on the light set; the dark set's shadows would glow, so it keeps to its border
            ...(theme.colorScheme === EColorScheme.Dark ? null : mediumLowShadowCss(theme)),
          }}
        >
          <EmptyState
            center={false}
            icon="mail"
            title={wrongAccount ? t(`${K}.wrongAccountTitle`, 'Wrong account') : t(`${K}.title`, 'Email verification pending')}
            description={description}
          />
          <View style={{ width: '100%', marginTop: px(theme.spacing[2]) + px(theme.spacing[3]) }}>
            {wrongAccount ? (
              <SButton block size="medium" intent="primary" label={t(`${K}.signIn`, 'Sign in')} loading={inviteBusy} disabled={inviteBusy} onPress={signInAsInvited} />
            ) : (
              <SButton
                block
                size="medium"
                intent="primary"
                label={t(`${K}.continue`, "I've verified my email")}
                loading={checking}
                disabled={checking}
                onPress={() => void checkVerified()}
              />
            )}
          </View>
          <View style={{ alignItems: 'center', gap: px(theme.spacing[3]), marginTop: px(theme.spacing[4]) }}>
            {token && !wrongAccount && !inviteBusy && !checking ? (
              <TextButton label={t(`${K}.retryWithInvitation`, 'Use my invitation instead')} onPress={redeemInvitation} />
            ) : null}
            <TextButton
              label={showBackToApp ? t(`${K}.backToApp`, 'Back to Corvessa') : t(`${K}.backToLogin`, 'Back to login')}
              disabled={checking}
              onPress={back}
            />
          </View>
        </View>
        <AppDownloadLink />
      </ScrollView>
    </GateScreenContainer>
  );
}
