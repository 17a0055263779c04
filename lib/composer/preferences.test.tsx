import { act, renderHook } from '@testing-library/react';

import { EEnterKeyBehavior, EnterKeyBehaviorPreference, RichComposerPreferenceStore, RichFormattingPreferenceStore, useEnterKeyBehavior, useRichFormattingPreference } from '.';

function signIn(id: string) {
  localStorage.setItem('currentUser', JSON.stringify({ id }));
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe('composer preferences', () => {
  test('defaults: Enter sends, no formatting toolbar, the rich composer; odd stored values read as the default', () => {
    signIn('u1');
    expect([EnterKeyBehaviorPreference.get(), RichFormattingPreferenceStore.get(), RichComposerPreferenceStore.get()]).toEqual(['send', false, 'rich']);
    localStorage.setItem('u1:enterKeyBehavior', JSON.stringify('sideways'));
    localStorage.setItem('u1:richComposerPreference', JSON.stringify(42));
    expect([EnterKeyBehaviorPreference.get(), RichComposerPreferenceStore.get()]).toEqual(['send', 'rich']);
  });

  test('each user keeps their own Enter behaviour, stored under "enterKeyBehavior"', () => {
    signIn('u1');
    EnterKeyBehaviorPreference.set(EEnterKeyBehavior.Newline);
    expect(localStorage.getItem('u1:enterKeyBehavior')).toBe('"newline"');
    signIn('u2');
    expect(EnterKeyBehaviorPreference.get()).toBe('send');
    signIn('u1');
    expect(EnterKeyBehaviorPreference.get()).toBe('newline');
  });

  test('the hooks follow changes made elsewhere', () => {
    signIn('u1');
    const enter = renderHook(() => useEnterKeyBehavior());
    const formatting = renderHook(() => useRichFormattingPreference());
    expect(enter.result.current[0]).toBe('send');
    act(() => {
      EnterKeyBehaviorPreference.set(EEnterKeyBehavior.Newline);
      formatting.result.current[1](true);
    });
    expect(enter.result.current[0]).toBe('newline');
    expect(formatting.result.current[0]).toBe(true);
  });
});
