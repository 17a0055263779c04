import { act, fireEvent, render, screen } from '@testing-library/react';
import React, { useState } from 'react';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { lightTheme } from '@/lib/theme';

import { BULK_ADD_MAX } from './emailList';
import { PEOPLE_SEARCH_DEBOUNCE_MS, PeoplePicker } from './PeoplePicker';
import { pickedFromAddress, type PeopleCandidate, type PickedPerson } from './types';

const GRACE: PeopleCandidate = { userId: 'u-grace', name: 'Grace Hopper', email: 'grace@navy.example' };
const ADA: PeopleCandidate = { userId: 'u-ada', name: 'Ada Lovelace', email: 'ada@engine.example', workspaceName: 'Analytical' };

function Harness({ initial = [], search, exclude }: { initial?: PickedPerson[]; search(q: string): Promise<PeopleCandidate[]>; exclude?: Set<string> }) {
  const [picked, setPicked] = useState<PickedPerson[]>(initial);
  return (
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <PeoplePicker picked={picked} onPick={(people) => setPicked((p) => [...p, ...people])} search={search} exclude={exclude} />
        <ul>
          {picked.map((p) => (
            <li key={p.key} data-testid="picked">
              {`${p.email ?? p.userId}${p.invite ? ' (invite)' : ''}`}
            </li>
          ))}
        </ul>
      </NativeThemeProvider>
    </ThemeProvider>
  );
}

const input = () => screen.getByTestId('people-picker-input') as HTMLInputElement;
const picked = () => screen.queryAllByTestId('picked').map((li) => li.textContent);
const type = (text: string) => fireEvent.change(input(), { target: { value: text } });
async function settle() {
  await act(async () => {
    jest.advanceTimersByTime(PEOPLE_SEARCH_DEBOUNCE_MS);
  });
}

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

describe('people picker', () => {
  it('turns a pasted list into picked addresses at once, without repeats, and clears the field', () => {
    const search = jest.fn(async () => []);
    render(<Harness search={search} initial={[pickedFromAddress('b@y.io')]} />);
    type('A@x.io, b@y.io; <c@z.io>');
    expect(picked()).toEqual(['b@y.io (invite)', 'a@x.io (invite)', 'c@z.io (invite)']);
    expect(input().value).toBe('');
    expect(search).not.toHaveBeenCalled();
  });

  it('stops at the limit and says so', () => {
    const full = Array.from({ length: BULK_ADD_MAX - 1 }, (_, i) => pickedFromAddress(`p${i}@x.io`));
    render(<Harness search={async () => []} initial={full} />);
    type('new1@x.io new2@x.io');
    expect(picked()).toHaveLength(BULK_ADD_MAX);
    expect(picked().at(-1)).toBe('new1@x.io (invite)');
    type('g');
    expect(screen.getByTestId('people-picker-notice').textContent).toBe('You can add up to 50 people at a time');
  });

  it('offers a typed address first, noted as an invitation, then the matching people without those already in', async () => {
    const search = jest.fn(async () => [GRACE, ADA]);
    render(<Harness search={search} exclude={new Set(['u-grace'])} />);
    type('someone@new.example');
    await settle();
    expect(search).toHaveBeenCalledWith('someone@new.example');
    const options = screen.getByTestId('people-picker-options').textContent ?? '';
    expect(options).toContain('Add "someone@new.example"');
    expect(options).toContain('Send invite to join this channel');
    expect(options).toContain('From Analytical');
    expect(options).not.toContain('Grace Hopper');
    expect(options.indexOf('someone@new.example')).toBeLessThan(options.indexOf('Ada Lovelace'));
    fireEvent.click(screen.getByText('Ada Lovelace'));
    expect(picked()).toEqual(['ada@engine.example']);
  });

  it('says "No results found" once the search answered with nothing, and a list with nothing new is already added', async () => {
    render(<Harness search={async () => []} initial={[pickedFromAddress('a@x.io'), pickedFromAddress('b@y.io')]} />);
    type('zz');
    await settle();
    expect(screen.getByTestId('people-picker-notice').textContent).toBe('No results found');
    fireEvent.change(input(), { target: { value: 'a@x.io b' } });
    fireEvent.change(input(), { target: { value: 'a@x.io b@y.io' } });
    expect(screen.getByTestId('people-picker-notice').textContent).toBe('Everyone in this list is already added');
  });
});
