import { lazy } from 'react';

// The editor is a chunk of its own: the list and the task pane load without it.
export const LazyTaskEditor = lazy(() => import('./TaskEditor'));
