export const EmojiQueryKeys = {
  all: ['emoji'] as const,
  workspace: (workspaceId: string) => ['emoji', 'workspace', workspaceId] as const,
};
