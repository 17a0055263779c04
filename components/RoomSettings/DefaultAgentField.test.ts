import type { ModelCatalog, ModelPickerOption } from '@/lib/models';

import { defaultAgentChoices } from './DefaultAgentField';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'http://app.test' } }));

const option = (value: string, label: string, selectable = true): ModelPickerOption => ({
  value,
  kind: value === 'brontell-pro' ? 'auto' : 'model',
  provider: null,
  label,
  description: `${label} description`,
  badge: null,
  selectable,
  reasoningDefault: 'adaptive',
  reasoningLevels: ['adaptive'],
  creditExempt: false,
});

const AUTO = option('brontell-pro', 'Auto');
const LUNA = option('openai/gpt-6-luna', 'GPT-6 Luna');
const SOL = option('openai/gpt-6.1-sol', 'GPT-6.1 Sol');
const OLD = option('openai/gpt-4', 'GPT 4 (Unavailable)', false);

const catalog = (creditAccess?: ModelCatalog['creditAccess']): ModelCatalog => ({ default: 'brontell-pro', options: [], creditAccess }) as unknown as ModelCatalog;
const lists = { pickerOptions: [AUTO, LUNA, OLD], settingsOptions: [AUTO, LUNA, SOL], defaultModel: 'openai/gpt-6-luna' };
const rows = (choices: ReturnType<typeof defaultAgentChoices>) => choices.map((c) => [c.value, c.label, c.disabled, c.description]);

describe('default agent choices', () => {
  test('the default first (team or account, named after the workspace default), then each option once', () => {
    expect(rows(defaultAgentChoices(catalog(), lists, true))).toEqual([
      ['', 'Team default (GPT-6 Luna)', false, 'Follow the model selected in team settings'],
      ['brontell-pro', 'Auto', false, 'Auto description'],
      ['openai/gpt-6-luna', 'GPT-6 Luna', false, 'GPT-6 Luna description'],
      ['openai/gpt-4', 'GPT 4 (Unavailable)', true, 'Unavailable'],
      ['openai/gpt-6.1-sol', 'GPT-6.1 Sol', false, 'GPT-6.1 Sol description'],
    ]);
    const account = defaultAgentChoices(catalog(), { ...lists, defaultModel: 'brontell-pro' }, false)[0];
    expect([account.label, account.description]).toEqual(['Account default (Auto)', 'Follow the model selected in account settings']);
  });

  test.each([
    ['restricted with a reason', { access: 'restricted', autoAvailable: true, availableModels: ['openai/gpt-6-luna'], reason: 'credits_exhausted' }, 'Unavailable with current credit access'],
    ['restricted without a reason', { access: 'restricted', autoAvailable: true, availableModels: ['openai/gpt-6-luna'] }, 'Unavailable'],
  ])('%s: a model without credit is disabled, the default choice never', (_, credit, text) => {
    const choices = defaultAgentChoices(catalog(credit as ModelCatalog['creditAccess']), lists, true);
    const byValue = Object.fromEntries(choices.map((c) => [c.value, c]));
    expect([byValue[''].disabled, byValue['brontell-pro'].disabled, byValue['openai/gpt-6-luna'].disabled]).toEqual([false, false, false]);
    expect([byValue['openai/gpt-6.1-sol'].disabled, byValue['openai/gpt-6.1-sol'].description]).toEqual([true, text]);
  });
});
