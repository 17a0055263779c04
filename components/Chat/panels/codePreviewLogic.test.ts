import { DIAGRAM_ZOOM_MAX, DIAGRAM_ZOOM_MIN, fitZoom, wheelZoomDirection, zoomStep } from './diagramZoom';
import { CODE_PREVIEW_CSP_META, withPreviewPolicy } from './htmlPreviewPolicy';
import { clearCodePreviews, codePreviewKind, getCodePreview, setCodePreview } from './codePreviewStore';

describe('the code-preview store', () => {
  beforeEach(clearCodePreviews);

  test('keeps what was expanded per room; a later Expand in the same room replaces it and starts afresh', () => {
    setCodePreview('room-a', { code: 'graph LR', language: 'mermaid' });
    setCodePreview('room-b', { code: '<p>b</p>', language: 'html' });
    const first = getCodePreview('room-a');
    setCodePreview('room-a', { code: 'graph LR', language: 'mermaid' });
    const again = getCodePreview('room-a');
    expect(again).toMatchObject({ code: 'graph LR', language: 'mermaid' });
    expect(again?.serial).not.toBe(first?.serial);
    expect(getCodePreview('room-b')).toMatchObject({ code: '<p>b</p>', language: 'html' });
    expect(getCodePreview('room-c')).toBeUndefined();
  });

  test.each([
    ['mermaid', 'mermaid'],
    ['Mermaid', 'mermaid'],
    ['html', 'html'],
    ['HTML', 'html'],
    ['htmlbars', 'code'],
    ['ts', 'code'],
    ['', 'code'],
  ])('language %j is drawn as %s', (language, kind) => {
    expect(codePreviewKind(language)).toBe(kind);
  });
});

describe('the preview policy goes before anything the page authored', () => {
  test.each([
    ['no doctype: at the very start', '<p>hi</p>', '', '<p>hi</p>'],
    ['after the doctype', '<!DOCTYPE html><html></html>', '<!DOCTYPE html>', '<html></html>'],
    ['after a byte-order mark, an XML declaration and the doctype', '\uFEFF <?xml version="1.0"?>\n<!doctype html>\n<body>', '\uFEFF <?xml version="1.0"?>\n<!doctype html>', '\n<body>'],
    ['a doctype later in the text is not skipped', '<p>x</p><!doctype html>', '', '<p>x</p><!doctype html>'],
  ])('%s', (_, html, before, after) => {
    expect(withPreviewPolicy(html)).toBe(before + CODE_PREVIEW_CSP_META + after);
  });
});

describe('diagram zoom', () => {
  test.each([
    [1, 'in', 1.25],
    [1, 'out', 0.8],
    [1.25, 'out', 1],
    [DIAGRAM_ZOOM_MAX, 'in', DIAGRAM_ZOOM_MAX],
    [DIAGRAM_ZOOM_MIN, 'out', DIAGRAM_ZOOM_MIN],
    [3.5, 'in', DIAGRAM_ZOOM_MAX],
  ] as const)('%d zoomed %s is %d', (scale, direction, next) => {
    expect(zoomStep(scale, direction)).toBe(next);
  });

  test.each([
    ['a wide diagram is shrunk to the width', 1000, 500, 0.5],
    ['a small one keeps its own size', 300, 500, 1],
    ['a very wide one stops at the smallest zoom', 10000, 500, DIAGRAM_ZOOM_MIN],
    ['before the box is measured', 1000, 0, 1],
  ])('fitted: %s', (_, width, available, scale) => {
    expect(fitZoom(width, available)).toBe(scale);
  });

  test.each([
    [{ ctrlKey: true, deltaY: -40 }, 'in'],
    [{ ctrlKey: true, deltaY: 12 }, 'out'],
    [{ ctrlKey: false, deltaY: -40 }, null],
    [{ ctrlKey: true, deltaY: 0 }, null],
  ])('wheel %j zooms %s', (event, direction) => {
    expect(wheelZoomDirection(event)).toBe(direction);
  });
});
