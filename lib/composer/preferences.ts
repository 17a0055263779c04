import { useCallback } from 'react';

import {
  EnterKeyBehaviorStore,
  RichComposerPreferenceStore as RichComposerPreferenceItem,
  RichFormattingPreferenceStore as RichFormattingPreferenceItem,
  useStoreValue,
  type Store,
} from '@/lib/storage';

import { EEnterKeyBehavior } from './keyboard';

// The composer's per-user preferences, read leniently: anything unexpected in storage means the default.

export type RichComposerPreference = 'rich' | 'plain';

function readEnterKeyBehavior(value: unknown): EEnterKeyBehavior {
  return value === EEnterKeyBehavior.Newline ? EEnterKeyBehavior.Newline : EEnterKeyBehavior.Send;
}

function readFormatting(value: unknown): boolean {
  return value === true;
}

function readComposer(value: unknown): RichComposerPreference {
  return value === 'plain' ? 'plain' : 'rich';
}

function safeGet<T>(get: () => T): T | undefined {
  try {
    return get();
  } catch {
    return undefined;
  }
}

export const EnterKeyBehaviorPreference = {
  get: (): EEnterKeyBehavior => readEnterKeyBehavior(safeGet(() => EnterKeyBehaviorStore.getItem())),
  set: (value: EEnterKeyBehavior) => EnterKeyBehaviorStore.setItem(value),
  subscribe: EnterKeyBehaviorStore.subscribe,
};

/** Whether the rich editor's formatting toolbar shows (default off). */
export const RichFormattingPreferenceStore = {
  get: (): boolean => readFormatting(safeGet(() => RichFormattingPreferenceItem.getItem())),
  set: (visible: boolean) => RichFormattingPreferenceItem.setItem(visible),
  subscribe: RichFormattingPreferenceItem.subscribe,
};

/** The preferred input mode (default rich). */
export const RichComposerPreferenceStore = {
  get: (): RichComposerPreference => readComposer(safeGet(() => RichComposerPreferenceItem.getItem())),
  set: (mode: RichComposerPreference) => RichComposerPreferenceItem.setItem(mode),
  subscribe: RichComposerPreferenceItem.subscribe,
};

export function useEnterKeyBehavior(): [EEnterKeyBehavior, (value: EEnterKeyBehavior) => void] {
  const value = readEnterKeyBehavior(useStoreValue(EnterKeyBehaviorStore));
  return [value, useCallback((next: EEnterKeyBehavior) => EnterKeyBehaviorPreference.set(next), [])];
}

export function useRichFormattingPreference(): [boolean, (visible: boolean) => void] {
  const value = readFormatting(useStoreValue(RichFormattingPreferenceItem as Store<boolean>));
  return [value, useCallback((next: boolean) => RichFormattingPreferenceStore.set(next), [])];
}

export function useRichComposerPreference(): [RichComposerPreference, (mode: RichComposerPreference) => void] {
  const value = readComposer(useStoreValue(RichComposerPreferenceItem as Store<string>));
  return [value, useCallback((next: RichComposerPreference) => RichComposerPreferenceStore.set(next), [])];
}
