export { ENV, getEnvConfig, parseSampleRate, LOCAL_SERVICE_ORIGIN, type EnvConfig } from './env';
