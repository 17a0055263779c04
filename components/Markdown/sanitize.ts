import DOMPurify from 'dompurify';

import { handOverPurify } from './purifyHandoff';

// Every piece of HTML the view makes (typeset maths, diagrams, the copied selection) passes through here.
handOverPurify(DOMPurify);
let hooked = false;

function purifier() {
  if (!hooked && DOMPurify.isSupported) {
    hooked = true;
    DOMPurify.addHook('afterSanitizeAttributes', (node) => {
      if (node.tagName === 'A') {
        node.setAttribute('rel', 'noopener noreferrer');
        node.setAttribute('target', '_blank');
      }
    });
  }
  return DOMPurify;
}

export function sanitizeHtml(html: string): string {
  return purifier().sanitize(html, { USE_PROFILES: { html: true, mathMl: true, svg: true }, FORBID_TAGS: ['style', 'form', 'input', 'button'] });
}

export function sanitizeSvg(svg: string): string {
  return purifier().sanitize(svg, { USE_PROFILES: { svg: true, svgFilters: true }, ADD_TAGS: ['style'] });
}
