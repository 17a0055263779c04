import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import React from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { showErrorToast } from '@/components/kit/toastStore';
import { setTokenGetter } from '@/lib/api';
import { UserStore } from '@/lib/storage';
import { lightTheme } from '@/lib/theme';

import { clearDmRecipients, getDmRecipients, MAX_DM_RECIPIENTS, setDmRecipients } from './recipients';
import { RecipientField } from './RecipientField';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test' } }));
const mockRouter = { push: jest.fn(), replace: jest.fn() };
jest.mock('expo-router', () => ({ useRouter: () => mockRouter, useGlobalSearchParams: () => ({ roomId: 'landing' }) }));
jest.mock('@/components/kit/toastStore', () => ({ ...jest.requireActual('@/components/kit/toastStore'), showErrorToast: jest.fn() }));
jest.mock('@/components/Layout/ActiveWorkspace', () => ({ useActiveWorkspace: () => ({ workspace: { id: 'ws', name: 'W', type: 'organization' } }) }));

const PEOPLE = [
  { user_id: 'u-bea', name: 'Bea Lund', email: 'bea@x.io' },
  { user_id: 'u-me', name: 'Me', email: 'me@x.io' },
  { user_id: 'u-cy', name: 'Cy Outside', email: 'cy@elsewhere.io' },
];
const MEMBERS = new Set(['u-bea', 'u-me']);
const toast = showErrorToast as jest.MockedFunction<typeof showErrorToast>;
let requests: string[];
// The member-add preview's status for every address it is asked about, or a failed request.
let preview: string | 'fail';

beforeAll(() => setTokenGetter(async () => 'token'));
beforeEach(() => {
  jest.spyOn(UserStore, 'getItem').mockReturnValue({ id: 'u-me' });
  mockRouter.push.mockReset();
  mockRouter.replace.mockReset();
  clearDmRecipients();
  requests = [];
  preview = 'will_invite';
  toast.mockReset();
  global.fetch = jest.fn(async (input: string, init?: { body?: string }) => {
    const url = new URL(String(input));
    requests.push(url.pathname);
    const body = init?.body ? JSON.parse(init.body) : {};
    let reply: unknown = {};
    if (url.pathname.endsWith('/members/preview')) {
      if (preview === 'fail') return { ok: false, status: 503, headers: new Map([['content-type', 'application/json']]), text: async () => '{"error":"down"}', json: async () => ({ error: 'down' }) };
      reply = { entries: (body.emails as string[]).map((email) => ({ email, user_id: null, status: preview })) };
    } else if (url.pathname.endsWith('/members/check')) {
      reply = { ids: Object.fromEntries((body.user_ids as string[]).filter((id) => MEMBERS.has(id)).map((id) => [id, { is_member: true, role: 'MEMBER' }])) };
    } else if (url.pathname.endsWith('/landing-dm')) reply = { channel_id: 'landing' };
    else if (url.pathname.endsWith('/landing/meta')) reply = { meta: { id: 'landing', type: 'LANDING_DM', is_dm: true } };
    else if (url.pathname.endsWith('/find-dm')) reply = { exists: true, channel_id: 'dm-bea' };
    else if (url.pathname === '/api/v1/search') {
      const q = (url.searchParams.get('q') ?? '').toLowerCase();
      reply = { people: { status: 'ok', results: PEOPLE.filter((p) => `${p.name} ${p.email}`.toLowerCase().includes(q)) } };
    }
    return { ok: true, status: 200, headers: new Map([['content-type', 'application/json']]), text: async () => JSON.stringify(reply), json: async () => reply };
  }) as never;
});

function renderField() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <ThemeProvider theme={lightTheme}>
        <NativeThemeProvider theme={lightTheme}>
          <RecipientField roomId="landing" />
        </NativeThemeProvider>
      </ThemeProvider>
    </QueryClientProvider>,
  );
}

const field = () => screen.getByLabelText('Recipients') as HTMLInputElement;
const type = (text: string) => fireEvent.change(field(), { target: { value: text } });
const press = (key: string) => fireEvent.keyDown(field(), { key });
const searched = () => waitFor(() => expect(requests).toContain('/api/v1/search'), { timeout: 2000 });

describe('the To: field of a new direct message', () => {
  it('offers people but never the current user, and Enter opens the conversation with the chosen one', async () => {
    renderField();
    await waitFor(() => expect(requests).toContain('/api/v1/channels/landing/meta'));
    type('bea');
    await screen.findByText('Bea Lund', undefined, { timeout: 2000 });
    expect(screen.queryByText('Me')).toBeNull();
    await act(async () => press('Enter'));
    await waitFor(() => expect(mockRouter.replace).toHaveBeenCalled());
    expect(String(mockRouter.replace.mock.calls[0][0])).toMatch(/^\/h\/dm-bea\?.*&selecting=true$/);
    expect(getDmRecipients('landing').map((r) => r.id)).toEqual(['u-bea']);
  });

  it('turns an unknown address into a pending invitee once the search has answered, and stays on the landing conversation', async () => {
    renderField();
    await waitFor(() => expect(requests).toContain('/api/v1/channels/landing/meta'));
    type('New@Person.io');
    // Before the search answers for the address nothing is added.
    press('Enter');
    expect(getDmRecipients('landing')).toEqual([]);
    await searched();
    await screen.findByText('Send invite to join this DM', undefined, { timeout: 2000 });
    await act(async () => press('Enter'));
    await waitFor(() => expect(getDmRecipients('landing').map((r) => r.id)).toEqual(['pending:new@person.io']));
    expect(requests).toContain('/api/v1/channels/landing/members/preview');
    expect(screen.getByText('new@person.io')).toBeTruthy();
    expect(mockRouter.replace).not.toHaveBeenCalled();
    expect(requests).not.toContain('/api/v1/channels/find-dm');
  });

  it('takes no more input at nine recipients', async () => {
    setDmRecipients('landing', Array.from({ length: MAX_DM_RECIPIENTS + 2 }, (_, i) => ({ id: `u-${i}`, name: `Person ${i}` })));
    expect(getDmRecipients('landing')).toHaveLength(MAX_DM_RECIPIENTS);
    renderField();
    await waitFor(() => expect(requests).toContain('/api/v1/channels/landing/meta'));
    await waitFor(() => expect(field().readOnly || field().disabled).toBe(true));
  });
});

describe('asking the service before someone is added', () => {
  const ready = async () => {
    renderField();
    await waitFor(() => expect(requests).toContain('/api/v1/channels/landing/meta'));
  };

  it('adds a known workspace member without asking', async () => {
    await ready();
    type('bea');
    await screen.findByText('Bea Lund', undefined, { timeout: 2000 });
    await waitFor(() => expect(requests).toContain('/api/v1/users/active_workspace/members/check'));
    await act(async () => press('Enter'));
    await waitFor(() => expect(getDmRecipients('landing').map((r) => r.id)).toEqual(['u-bea']));
    expect(requests).not.toContain('/api/v1/channels/landing/members/preview');
  });

  it.each([
    ['can be messaged', 'will_add', ['u-cy'], null],
    ['is refused', 'already_member', [], 'Cy Outside can’t be messaged here'],
    ['cannot be checked', 'fail', [], 'Couldn’t check Cy Outside just now — try again'],
  ])('a person outside the workspace who %s', async (_, answer, added, message) => {
    preview = answer;
    await ready();
    type('cy');
    await screen.findByText('Cy Outside', undefined, { timeout: 2000 });
    // The check has said Cy is outside: the suggestion says an invitation is needed.
    await screen.findByText('Send invite to join this DM', undefined, { timeout: 2000 });
    await act(async () => press('Enter'));
    await waitFor(() => expect(requests).toContain('/api/v1/channels/landing/members/preview'));
    if (message) await waitFor(() => expect(toast).toHaveBeenCalledWith(message));
    else await waitFor(() => expect(getDmRecipients('landing').map((r) => r.id)).toEqual(added));
    expect(getDmRecipients('landing').map((r) => r.id)).toEqual(added);
  });

  it.each([
    ['an address whose invitation would grant nothing', 'already_invited', 'taken@x.io can’t be messaged here'],
    ['the address of a member the search did not show', 'will_add', 'taken@x.io can’t be messaged here'],
    ['an address the service cannot check', 'fail', 'Couldn’t check taken@x.io just now — try again'],
  ])('%s adds no one', async (_, answer, message) => {
    preview = answer;
    await ready();
    type('taken@x.io');
    await searched();
    await screen.findByText('Send invite to join this DM', undefined, { timeout: 2000 });
    await act(async () => press('Enter'));
    await waitFor(() => expect(toast).toHaveBeenCalledWith(message));
    expect(getDmRecipients('landing')).toEqual([]);
  });

  it('refuses the user’s own address without asking', async () => {
    await ready();
    type('me@x.io');
    await searched();
    // Enter does nothing until the search has answered for the address, then refuses it.
    await waitFor(() => {
      press('Enter');
      expect(toast).toHaveBeenCalledWith('me@x.io can’t be messaged here');
    });
    expect(requests).not.toContain('/api/v1/channels/landing/members/preview');
    expect(getDmRecipients('landing')).toEqual([]);
  });
});
