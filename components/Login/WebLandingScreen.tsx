// The landing page's lazy chunk: the bundler names a lazily imported chunk after its module, and the page
// ships as "WebLandingScreen".
export { default, LOGIN_FORM_ID } from './LandingPage';
