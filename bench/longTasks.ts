// The page's long tasks as the Long Tasks API reports them, for benchmarks that bound the main thread.

export const CALIBRATION_TASK_MS = 80;

declare global {
  interface Window {
    __longTasks?: { count: number; longest: number };
  }
}

// Installed before the page's own scripts; written as text so the runner's transform adds nothing to it.
export const LONG_TASKS_SCRIPT = `(() => {
  window.__longTasks = { count: 0, longest: 0 };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      window.__longTasks.count += 1;
      window.__longTasks.longest = Math.max(window.__longTasks.longest, entry.duration);
    }
  }).observe({ type: 'longtask' });
})()`;

// Runs one known long task and resolves with what the API reported for it: 0 means the counts mean nothing.
export const CALIBRATION_SCRIPT = `new Promise((resolve) => {
  window.__longTasks.count = 0; window.__longTasks.longest = 0;
  setTimeout(() => { const t = performance.now(); while (performance.now() - t < ${CALIBRATION_TASK_MS}); }, 0);
  setTimeout(() => resolve(window.__longTasks.longest), 300);
})`;
