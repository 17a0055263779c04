// Query keys of agent sessions. The task list's key prefix is its own module's; commands only invalidate it.

export const AgentSessionKeys = {
  session: (userId: string, workspaceId: string, sessionId: string) => ['agent-session', userId, workspaceId, sessionId] as const,
  outputs: (userId: string, workspaceId: string, sessionId: string, after: number) =>
    ['agent-session', userId, workspaceId, sessionId, 'outputs', after] as const,
  outputHistory: (userId: string, workspaceId: string, sessionId: string) => ['agent-session', userId, workspaceId, sessionId, 'outputs', 'history'] as const,
  outputFile: (userId: string, workspaceId: string, sessionId: string, sequence: number, name: string) =>
    ['agent-session', userId, workspaceId, sessionId, 'outputs', sequence, 'file', name] as const,
  tasks: (userId: string, workspaceId: string) => ['agent-tasks', userId, workspaceId] as const,
};
