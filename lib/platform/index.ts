export * from './shell';
export * from './routes';
export * from './scheme';
export * from './appLinks';
export * from './coldStart';
export { isMacDesktop, MACOS_TITLEBAR_HEIGHT } from './macDesktop';
