import { useCallback, useEffect, useRef, useState } from 'react';
import { useWindowDimensions } from 'react-native';

import { clampRect, fillsScreen, initialRect, minimisedRect, moveRect, resizeRect, type Rect, type ResizeEdge } from './windowGeometry';

export type CallWindowForm = 'floating' | 'minimised' | 'fullscreen';

// The floating window's rectangle and form, and pointer drags that move or resize it.
export function useCallWindow() {
  const viewport = useWindowDimensions();
  const [rect, setRect] = useState<Rect>(() => initialRect(viewport));
  const [form, setForm] = useState<CallWindowForm>('floating');
  const drag = useRef<{ kind: 'move' | ResizeEdge; startX: number; startY: number; start: Rect } | null>(null);
  const viewportRef = useRef(viewport);

  useEffect(() => {
    viewportRef.current = viewport;
  });

  const onMove = useCallback((event: PointerEvent) => {
    const current = drag.current;
    if (!current) return;
    const dx = event.clientX - current.startX;
    const dy = event.clientY - current.startY;
    const v = viewportRef.current;
    setRect(current.kind === 'move' ? moveRect(current.start, dx, dy, v) : resizeRect(current.start, current.kind, dx, dy, v));
  }, []);

  const onUp = useCallback(() => {
    drag.current = null;
    window.removeEventListener('pointermove', onMove);
  }, [onMove]);

  const begin = useCallback(
    (kind: 'move' | ResizeEdge, event: { clientX: number; clientY: number; preventDefault(): void }, current: Rect) => {
      event.preventDefault();
      drag.current = { kind, startX: event.clientX, startY: event.clientY, start: current };
      window.addEventListener('pointermove', onMove);
      window.addEventListener('pointerup', onUp, { once: true });
    },
    [onMove, onUp],
  );

  useEffect(() => () => window.removeEventListener('pointermove', onMove), [onMove]);

  // Full screen uses the browser's full-screen mode where it is offered; leaving it (Esc) floats the window again.
  const element = useRef<HTMLDivElement | null>(null);
  const changeForm = useCallback((next: CallWindowForm) => {
    const el = element.current;
    const doc = typeof document === 'undefined' ? undefined : document;
    if (next === 'fullscreen' && el?.requestFullscreen && doc && !doc.fullscreenElement) {
      void el.requestFullscreen().catch(() => undefined);
    } else if (next !== 'fullscreen' && doc?.fullscreenElement && doc.fullscreenElement === el) {
      void doc.exitFullscreen().catch(() => undefined);
    }
    setForm(next);
  }, []);
  useEffect(() => {
    if (typeof document === 'undefined') return;
    const el = element.current;
    const onChange = () => {
      if (!document.fullscreenElement) setForm((form) => (form === 'fullscreen' ? 'floating' : form));
    };
    document.addEventListener('fullscreenchange', onChange);
    return () => {
      document.removeEventListener('fullscreenchange', onChange);
      if (el && document.fullscreenElement === el) void document.exitFullscreen().catch(() => undefined);
    };
  }, []);

  const phone = fillsScreen(viewport);
  const full: Rect = { x: 0, y: 0, width: viewport.width, height: viewport.height };
  const shown: Rect = phone || form === 'fullscreen' ? full : form === 'minimised' ? minimisedRect(viewport) : clampRect(rect, viewport);
  return {
    rect: shown,
    form,
    phone,
    element,
    setForm: changeForm,
    // Only the floating form moves and resizes.
    startMove: (event: { clientX: number; clientY: number; preventDefault(): void }) => {
      if (!phone && form === 'floating') begin('move', event, shown);
    },
    startResize: (edge: ResizeEdge, event: { clientX: number; clientY: number; preventDefault(): void }) => {
      if (!phone && form === 'floating') begin(edge, event, shown);
    },
  };
}
