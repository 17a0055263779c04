import React, { type ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';

import { MessageInputContextProvider } from '../MessageInputContext';

import { useComposerModels } from './useComposerModels';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1' } }));

// The composer's model choice against a room catalog as the service sends it (snake_case on the wire).

const SONNET = 'anthropic/claude-sonnet-5-5';

function catalog(extra: Record<string, unknown> = {}) {
  return {
    model_catalog: {
      version: 'v1',
      default: 'brontell-pro',
      options: [
        { value: 'brontell-pro', kind: 'auto' },
        { value: SONNET, kind: 'model', provider: 'anthropic', copy_key: 'claude_sonnet_5_5', selectable: true, reasoning_default: 'medium', reasoning_levels: ['low', 'medium', 'high', 'max'] },
        { value: 'openai/gpt-6-luna', kind: 'model', provider: 'openai', copy_key: 'gpt_6_luna', selectable: false, reasoning_levels: ['low'] },
      ],
      workspace_preferences: { enabled_models: [SONNET, 'openai/gpt-6-luna'], default_model: null },
      ...extra,
    },
  };
}

let reply: unknown;
let requested: URL[];
beforeEach(() => {
  requested = [];
  (globalThis as { fetch: unknown }).fetch = jest.fn(async (url: string) => {
    requested.push(new URL(url));
    return { status: 200, ok: true, text: async () => JSON.stringify(reply) };
  });
});

function mount(stored?: string) {
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={client}>
      <MessageInputContextProvider draftScope="room-1" defaultModel={stored}>
        {children}
      </MessageInputContextProvider>
    </QueryClientProvider>
  );
  const chosen: string[] = [];
  const hook = renderHook(() => useComposerModels({ roomId: 'room-1', onModelChosen: (m) => chosen.push(m), onEffortChosen: (e) => chosen.push(e) }), { wrapper });
  return { ...hook, chosen };
}

describe('useComposerModels', () => {
  it('lists what the room offers, asks for every level, and a chosen model takes its own default effort', async () => {
    reply = catalog();
    const { result, chosen } = mount();
    await waitFor(() => expect(result.current.options.map((o) => o.label)).toEqual(['Auto', 'Claude Sonnet 5.5']));
    expect(requested[0].pathname).toBe('/api/v1/models/catalog');
    expect(requested[0].searchParams.get('channel_id')).toBe('room-1');
    expect(requested[0].searchParams.getAll('reasoning_level')).toEqual(['adaptive', 'low', 'medium', 'high', 'xhigh', 'max']);
    act(() => result.current.chooseModel(SONNET));
    expect(result.current.model).toBe(SONNET);
    expect(result.current.levels).toEqual(['low', 'medium', 'high', 'max']);
    expect(result.current.runSelection()).toEqual({ mode: SONNET, reasoningEffort: 'medium' });
    act(() => result.current.chooseEffort('high'));
    expect(result.current.runSelection()).toEqual({ mode: SONNET, reasoningEffort: 'high' });
    expect(chosen).toEqual([SONNET, 'medium', 'high']);
  });

  it.each([
    [
      'permissions allowing only "low" leave adaptive and low, adaptive chosen',
      { selection_permissions: { allowed_models: { any_catalog: true }, allowed_efforts: ['low'] } },
      'max',
      { levels: ['adaptive', 'low'], effort: 'adaptive' },
    ],
    [
      '"max" under a "high" credit cap runs as "high"',
      { credit_access: { access: 'restricted', auto_available: true, available_models: [SONNET], max_reasoning_effort: 'high', enforced: true } },
      'max',
      { levels: ['low', 'medium', 'high', 'max'], effort: 'high' },
    ],
  ])('%s', async (_name, extra, effort, expected) => {
    reply = catalog(extra);
    const { result } = mount();
    await waitFor(() => expect(result.current.options.some((o) => o.value === SONNET)).toBe(true));
    act(() => result.current.chooseModel(SONNET));
    act(() => result.current.chooseEffort(effort));
    expect(result.current.levels).toEqual(expected.levels);
    expect(result.current.runSelection()).toEqual({ mode: SONNET, reasoningEffort: expected.effort });
  });

  it.each([
    ['brontell-max', 'brontell-pro'],
    ['openai/gpt-6-luna', 'brontell-pro'],
  ])('a stored %s runs as %s', async (stored, mode) => {
    reply = catalog();
    const { result } = mount(stored);
    await waitFor(() => expect(result.current.options.some((o) => o.value === SONNET)).toBe(true));
    expect(result.current.runSelection()).toEqual({ mode, reasoningEffort: 'adaptive' });
  });

  it('a model no longer offered is listed as unavailable', async () => {
    reply = catalog();
    const { result } = mount('openai/gpt-6-luna');
    await waitFor(() => expect(result.current.options.map((o) => [o.label, o.selectable])).toEqual([
      ['Auto', true],
      ['Claude Sonnet 5.5', true],
      ['GPT-6 Luna (Unavailable)', false],
    ]));
  });

  it.each([
    ['models only', { model_reason: 'admin_disabled' }, 'Model selection is unavailable for this workspace. Auto remains available.', null],
    ['thinking only', { thinking_reason: 'plan_required' }, null, 'Choosing thinking effort requires a payment plan. Adaptive remains available.'],
    [
      'both for the same reason',
      { model_reason: 'temporarily_unavailable', thinking_reason: 'temporarily_unavailable' },
      'Selection permissions are temporarily unavailable. Try again. Auto and Adaptive remain available.',
      'Selection permissions are temporarily unavailable. Try again. Auto and Adaptive remain available.',
    ],
  ])('restriction texts: %s', async (_name, reasons, model, effort) => {
    reply = catalog({ selection_permissions: { allowed_models: { any_catalog: true }, ...reasons } });
    const { result } = mount();
    await waitFor(() => expect(result.current.options.some((o) => o.value === SONNET)).toBe(true));
    expect(result.current.modelRestriction).toBe(model);
    expect(result.current.effortRestriction).toBe(effort);
  });
});
