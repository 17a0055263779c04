import React from 'react';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { SafeAreaProvider } from 'react-native-safe-area-context';
import { ThemeProvider } from 'styled-components';
import { ThemeProvider as NativeThemeProvider } from 'styled-components/native';

import { OverlayHostProvider, PortalProvider, PROTECTED_OVERLAY_PROVIDER_NAME } from '@/components/overlays/Portal';
import { FetchError } from '@/lib/api';
import { ESkillOwnerType, ESkillVisibility, type Skill } from '@/lib/skills';
import { lightTheme } from '@/lib/theme';
import { installMatchMedia } from '@/lib/theme/testing/media';

import { SkillEditor } from './SkillEditor';

const mockApi = {
  saveSkillDraft: jest.fn(),
  publishSkill: jest.fn(),
  deleteSkill: jest.fn(),
  updateSkillSettings: jest.fn(),
  refresh: jest.fn(async () => undefined),
  skill: null as Skill | null,
};

jest.mock('@/components/Markdown', () => ({ Markdown: ({ content }: { content: string }) => content }));
jest.mock('@/lib/skills', () => ({
  ...jest.requireActual('@/lib/skills'),
  useSkill: () => ({ data: mockApi.skill, isError: false }),
  useRefreshSkills: () => mockApi.refresh,
  saveSkillDraft: (...args: unknown[]) => mockApi.saveSkillDraft(...args),
  publishSkill: (...args: unknown[]) => mockApi.publishSkill(...args),
  deleteSkill: (...args: unknown[]) => mockApi.deleteSkill(...args),
  updateSkillSettings: (...args: unknown[]) => mockApi.updateSkillSettings(...args),
}));

const CONTENT = '---\nname: digest\ndescription: d\n---\n\nSteps.\n';
const skill = (over: Partial<Skill> = {}): Skill => ({
  skillId: 's1',
  name: 'digest',
  ownerType: ESkillOwnerType.Personal,
  workspaceId: 'w1',
  visibility: ESkillVisibility.Private,
  publishedVersion: null,
  updatedAt: '2026-01-01T00:00:00.000Z',
  draft: { content: CONTENT, updatedAt: '2026-01-01T00:00:00.000Z' },
  versions: [],
  ...over,
});

function show(value: Skill, onClose = jest.fn()) {
  mockApi.skill = value;
  render(
    <ThemeProvider theme={lightTheme}>
      <NativeThemeProvider theme={lightTheme}>
        <SafeAreaProvider initialMetrics={{ frame: { x: 0, y: 0, width: 1024, height: 768 }, insets: { top: 0, left: 0, right: 0, bottom: 0 } }}>
          <PortalProvider>
            <OverlayHostProvider name={PROTECTED_OVERLAY_PROVIDER_NAME}>
              <SkillEditor ownerType={ESkillOwnerType.Personal} workspaceId="w1" workspaceName="Northwind" skillId="s1" canEdit canCopyToWorkspace onClose={onClose} />
            </OverlayHostProvider>
          </PortalProvider>
        </SafeAreaProvider>
      </NativeThemeProvider>
    </ThemeProvider>,
  );
  return { onClose };
}

const disabled = (testId: string) => screen.getByTestId(testId).getAttribute('aria-disabled') === 'true';

beforeAll(installMatchMedia);
beforeEach(() => {
  for (const fn of [mockApi.saveSkillDraft, mockApi.publishSkill, mockApi.deleteSkill, mockApi.updateSkillSettings, mockApi.refresh]) fn.mockReset();
});

describe('SkillEditor', () => {
  test('publishing waits until the editor matches the saved draft; a renamed slug cannot be saved', () => {
    show(skill());
    expect(disabled('skill-save-draft')).toBe(true);
    expect(disabled('skill-publish')).toBe(false);

    fireEvent.change(screen.getByTestId('skill-editor-content'), { target: { value: CONTENT.replace('Steps.', 'More steps.') } });
    expect(disabled('skill-save-draft')).toBe(false);
    expect(disabled('skill-publish')).toBe(true);

    fireEvent.change(screen.getByTestId('skill-editor-content'), { target: { value: CONTENT.replace('name: digest', 'name: other') } });
    expect(screen.getByTestId('skill-content-problem').textContent).toContain('digest');
    expect(disabled('skill-save-draft')).toBe(true);
  });

  test('a saved draft is sent with the revision it started from', async () => {
    mockApi.saveSkillDraft.mockResolvedValue(skill());
    show(skill());
    const edited = CONTENT.replace('Steps.', 'More steps.');
    fireEvent.change(screen.getByTestId('skill-editor-content'), { target: { value: edited } });
    await act(async () => fireEvent.click(screen.getByTestId('skill-save-draft')));
    expect(mockApi.saveSkillDraft).toHaveBeenCalledWith(ESkillOwnerType.Personal, 'w1', 's1', edited, '2026-01-01T00:00:00.000Z');
    await waitFor(() => expect(mockApi.refresh).toHaveBeenCalled());
  });

  test('delete asks a second time, and nothing is sent until it is confirmed', async () => {
    mockApi.deleteSkill.mockResolvedValue(undefined);
    const { onClose } = show(skill({ publishedVersion: 1, versions: [{ version: 1, content: CONTENT, publishedAt: '2026-01-01T00:00:00.000Z' }] }));
    fireEvent.click(screen.getByTestId('skill-delete'));
    expect(mockApi.deleteSkill).not.toHaveBeenCalled();
    await act(async () => fireEvent.click(await screen.findByTestId('skill-confirm')));
    expect(mockApi.deleteSkill).toHaveBeenCalledWith(ESkillOwnerType.Personal, 'w1', 's1', '2026-01-01T00:00:00.000Z');
    await waitFor(() => expect(onClose).toHaveBeenCalled());
  });

  test('a concurrent edit reads as the service’s words with the reload hint', async () => {
    mockApi.publishSkill.mockRejectedValue(new FetchError('conflict', { statusCode: 409, body: { error: 'This skill changed since you opened it.' } }));
    show(skill());
    await act(async () => fireEvent.click(screen.getByTestId('skill-publish')));
    expect((await screen.findByTestId('skill-editor-error')).textContent).toBe('This skill changed since you opened it. Reload to review any edits made elsewhere.');
  });
});
