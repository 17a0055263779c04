// The web build's splash: an element of the static page (see app/+html.tsx) that covers the page from its first
// paint until the app asks for it to go. The calls mirror the native splash screen module, whose web build does
// nothing: preventAutoHideAsync keeps it up, hideAsync fades it out and removes it.

export const SPLASH_ELEMENT_ID = 'corvessa-splash';

export interface SplashOptions {
  /** Length of the fade-out in milliseconds. */
  duration?: number;
  /** Fade out instead of disappearing at once. */
  fade?: boolean;
}

const DEFAULT_OPTIONS: Required<SplashOptions> = { duration: 400, fade: false };

let options: Required<SplashOptions> = { ...DEFAULT_OPTIONS };
let prevented = false;
let hiding: Promise<void> | null = null;
let autoHideAttached = false;

function splashElement(): HTMLElement | null {
  return typeof document === 'undefined' ? null : document.getElementById(SPLASH_ELEMENT_ID);
}

export function setOptions(next: SplashOptions): void {
  options = { ...options, ...next };
}

/** Keeps the splash up until hideAsync. Resolves true for the call that prevented the automatic hiding. */
export async function preventAutoHideAsync(): Promise<boolean> {
  if (prevented || hiding) return false;
  prevented = true;
  return true;
}

function removeAfter(element: HTMLElement, ms: number): Promise<void> {
  return new Promise((resolve) => {
    setTimeout(() => {
      element.remove();
      resolve();
    }, ms);
  });
}

/** Starts hiding the splash; resolves once it is gone from the page. Later calls share the first one's promise. */
export function hideAsync(): Promise<void> {
  if (hiding) return hiding;
  const element = splashElement();
  if (!element) {
    hiding = Promise.resolve();
    return hiding;
  }
  // The app underneath takes input from the moment the fade starts.
  element.style.pointerEvents = 'none';
  element.setAttribute('data-state', 'hiding');
  if (!options.fade || options.duration <= 0) {
    element.remove();
    hiding = Promise.resolve();
    return hiding;
  }
  element.style.transition = `opacity ${options.duration}ms ease-out`;
  // Read layout once so the transition starts from the painted opacity.
  void element.offsetHeight;
  element.style.opacity = '0';
  hiding = removeAfter(element, options.duration);
  return hiding;
}

export function hide(): void {
  void hideAsync();
}

// Without preventAutoHideAsync the splash goes once the page has loaded, as the native one does when the app is up.
function attachAutoHide(): void {
  if (autoHideAttached || typeof window === 'undefined' || typeof document === 'undefined') return;
  autoHideAttached = true;
  const run = () => {
    if (!prevented) hide();
  };
  if (document.readyState === 'complete') setTimeout(run, 0);
  else window.addEventListener('load', run, { once: true });
}

attachAutoHide();

export function resetSplashForTests(): void {
  options = { ...DEFAULT_OPTIONS };
  prevented = false;
  hiding = null;
}
