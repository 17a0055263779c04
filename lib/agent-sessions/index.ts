export {
  AGENT_SESSION_VERSION,
  compareAgentSessions,
  isSessionTerminal,
  isValidAgentSession,
  type AgentSession,
  type AgentSessionState,
} from './session';
