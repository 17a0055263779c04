import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';

export const HEADER_SCROLLED_AFTER_PX = 8;
export const REVEAL_CLASS = 'cvr-login-reveal';
export const REVEALED_CLASS = 'visible';

/** The scale that fits an illustration drawn at `designWidth` into `width`, as the custom property holds it. */
export function illustrationScale(width: number, designWidth: number): string {
  return (width / designWidth).toFixed(4);
}

/** True once the page's own scroll container has moved more than 8 px. */
export function useHeaderScrolled(page: RefObject<HTMLElement | null>): boolean {
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    const node = page.current;
    if (!node) return;
    const update = () => setScrolled(node.scrollTop > HEADER_SCROLLED_AFTER_PX);
    update();
    node.addEventListener('scroll', update, { passive: true });
    return () => node.removeEventListener('scroll', update);
  }, [page]);
  return scrolled;
}

/** The site menu of small screens: Escape closes it and gives focus back to its toggle. */
export function useSiteMenu(toggle: RefObject<HTMLElement | null>) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      setOpen(false);
      toggle.current?.focus();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, toggle]);
  return { open, toggleMenu: useCallback(() => setOpen((value) => !value), []), closeMenu: useCallback(() => setOpen(false), []) };
}

/** Keeps `--cvr-scale` on the element at its width over the design width, recomputed when it resizes. */
export function useIllustrationScale<T extends HTMLElement>(designWidth: number): RefObject<T | null> {
  const ref = useRef<T | null>(null);
  // Before the first paint, so a picture never shows at its design size.
  useLayoutEffect(() => {
    const node = ref.current;
    if (!node) return;
    const apply = () => node.style.setProperty('--cvr-scale', illustrationScale(node.clientWidth, designWidth));
    apply();
    if (typeof ResizeObserver !== 'undefined') {
      const observer = new ResizeObserver(apply);
      observer.observe(node);
      return () => observer.disconnect();
    }
    window.addEventListener('resize', apply);
    return () => window.removeEventListener('resize', apply);
  }, [designWidth]);
  return ref;
}

/**
 * Marked elements appear once 8 % of them is in view (the bottom 8 % of the view not counting), each once.
 * Under reduced motion, or without intersection observers, everything is shown at once.
 */
export function useReveal(page: RefObject<HTMLElement | null>, reducedMotion: boolean): void {
  useEffect(() => {
    const root = page.current;
    if (!root) return;
    const marked = Array.from(root.querySelectorAll<HTMLElement>(`.${REVEAL_CLASS}`));
    if (reducedMotion || typeof IntersectionObserver === 'undefined') {
      marked.forEach((node) => node.classList.add(REVEALED_CLASS));
      return;
    }
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) {
          if (!entry.isIntersecting) continue;
          entry.target.classList.add(REVEALED_CLASS);
          observer.unobserve(entry.target);
        }
      },
      { root, threshold: 0.08, rootMargin: '0px 0px -8% 0px' },
    );
    marked.forEach((node) => observer.observe(node));
    return () => observer.disconnect();
  }, [page, reducedMotion]);
}

/** In-page links ("#id") scroll the page's container to their target, or to the top for a bare "#". */
export function scrollToAnchor(page: HTMLElement, href: string, reducedMotion: boolean): void {
  const behavior: ScrollBehavior = reducedMotion ? 'auto' : 'smooth';
  const id = decodeURIComponent(href.replace(/^#/, ''));
  const target = id ? page.ownerDocument.getElementById(id) : null;
  if (target && page.contains(target)) target.scrollIntoView({ behavior, block: 'start' });
  else page.scrollTo({ top: 0, behavior });
}
