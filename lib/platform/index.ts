export * from './shell';
export * from './routes';
export * from './scheme';
export * from './appLinks';
export * from './coldStart';
export { AppTextLink, type AppTextLinkProps } from './AppTextLink';
