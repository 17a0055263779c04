export {
  AGENT_SESSION_VERSION,
  compareAgentSessions,
  isSessionTerminal,
  isValidAgentSession,
  type AgentSession,
  type AgentSessionState,
} from './session';
export {
  AgentSessionCommandError,
  COMMANDS_UNAVAILABLE,
  UPDATE_TO_CONTROL,
  commandRequestId,
  sendAgentSessionCommand,
  type AgentSessionCommand,
} from './commands';
