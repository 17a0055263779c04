export { ENV, getEnvConfig, parseSampleRate, LOCAL_SERVICE_ORIGIN, type EnvConfig } from './env';
export { PUSH_CONFIG_KEYS, isPushConfigured, type PushConfig } from './push';
