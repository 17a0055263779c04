export { ComposeView } from './ComposeView';
export { composePlaceholder, creationTypeOf, outputRequestedFor, type ComposeCreationType } from './composeConfig';
