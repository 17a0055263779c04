export { ModelsSettings } from './ModelsSettings';
