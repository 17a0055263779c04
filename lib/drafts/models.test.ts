import type { ModelCatalog } from '@/lib/models';

import { hiddenModelFallback, nearestReasoningEffort, restoreModelChoice, shouldAnnounceHiddenModel } from './models';

describe('nearestReasoningEffort', () => {
  test.each([
    ['offered as it is', 'high', ['low', 'high'], 'high'],
    ['one step down', 'xhigh', ['low', 'high'], 'high'],
    ['a tie takes the lower', 'medium', ['low', 'high'], 'low'],
    ['above every offer', 'max', ['low', 'medium'], 'medium'],
    ['below every offer', 'low', ['high', 'max'], 'high'],
    ['none asked: the first offered', null, ['medium', 'high'], 'medium'],
    ['nothing offered', 'high', [], null],
  ])('%s', (_name, effort, offered, expected) => {
    expect(nearestReasoningEffort(effort, offered)).toBe(expected);
  });
});

describe('restoreModelChoice', () => {
  const catalog = { visibleModels: ['m-default', 'm-fast'], effortsOf: (m: string) => (m === 'm-fast' ? ['low', 'medium'] : ['low', 'medium', 'high']) };
  test.each([
    ['the scope wins', { model: 'm-fast', reasoningEffort: 'low' }, { model: 'm-default', reasoningEffort: 'high' }, { model: 'm-fast', reasoningEffort: 'low', fellBackFromHidden: null }],
    ['else the room', null, { model: 'm-fast', reasoningEffort: 'high' }, { model: 'm-fast', reasoningEffort: 'medium', fellBackFromHidden: null }],
    ['else the default', null, null, { model: 'm-default', reasoningEffort: 'low', fellBackFromHidden: null }],
    ['a hidden model falls back to the default', { model: 'm-gone', reasoningEffort: 'high' }, null, { model: 'm-default', reasoningEffort: 'low', fellBackFromHidden: 'm-gone' }],
  ])('%s', (_name, scope, room, expected) => {
    expect(restoreModelChoice(scope, room, 'm-default', catalog)).toEqual(expected);
  });

  test('the hidden-model notice shows once per account and workspace', () => {
    expect(shouldAnnounceHiddenModel('a', 'w')).toBe(true);
    expect(shouldAnnounceHiddenModel('a', 'w')).toBe(false);
    expect(shouldAnnounceHiddenModel('a', 'w2')).toBe(true);
  });
});

describe('hiddenModelFallback', () => {
  const option = (value: string, kind: 'auto' | 'model' = 'model') => ({ value, kind, selectable: true, reasoningLevels: ['low', 'high'] });
  const catalog = (enabledModels: string[] | null): ModelCatalog => ({
    version: 'v1',
    default: 'auto-pick',
    aliases: { 'fast-old': 'vendor/fast' },
    options: [option('auto-pick', 'auto'), option('vendor/fast'), option('vendor/deep')],
    workspacePreferences: { enabledModels, defaultModel: null },
  });
  test.each([
    ['a model the workspace left out falls back', catalog(['vendor/fast']), 'vendor/deep', 'auto-pick'],
    ['an enabled model stays', catalog(['vendor/fast']), 'vendor/fast', null],
    ['an alias of an enabled model stays', catalog(['vendor/fast']), 'fast-old', null],
    ['Auto is never hidden', catalog([]), 'auto-pick', null],
    ['no workspace list hides nothing', catalog(null), 'vendor/deep', null],
    ['no catalog yet decides nothing', null, 'vendor/deep', null],
    ['no model in the draft', catalog(['vendor/fast']), null, null],
  ])('%s', (_name, given, model, expected) => {
    expect(hiddenModelFallback(given, model)).toBe(expected);
  });
});
