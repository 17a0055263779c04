import { RICH_EXPORT_MAX_HTML, createRichDraftExporter } from './richExport';

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

const settle = async () => {
  for (let i = 0; i < 5; i += 1) await Promise.resolve();
};

function setup(exportHtml: () => string | null | Promise<string | null>) {
  const saved: string[] = [];
  const health: boolean[] = [];
  const exports = jest.fn(exportHtml);
  const exporter = createRichDraftExporter({
    exportHtml: exports,
    toMarkdown: (html) => (html.includes('<unsupported') ? null : html.replace(/<\/?p>/g, '')),
    save: (md) => saved.push(md),
    onHealthChange: (h) => health.push(h),
    now: () => Date.now(),
  });
  return { exporter, exports, saved, health };
}

test('exports at most once per 2000 ms; triggers in between wait for the next slot', async () => {
  let html = '<p>a</p>';
  const { exporter, exports, saved } = setup(() => html);
  exporter.trigger();
  await settle();
  html = '<p>ab</p>';
  exporter.trigger();
  html = '<p>abc</p>';
  exporter.trigger();
  jest.advanceTimersByTime(1999);
  await settle();
  expect(exports).toHaveBeenCalledTimes(1);
  jest.advanceTimersByTime(1);
  await settle();
  expect(exports).toHaveBeenCalledTimes(2);
  expect(saved).toEqual(['a', 'abc']);
});

test('an export past 3000 ms marks the pipeline unhealthy and saves nothing', async () => {
  const { exporter, saved, health } = setup(() => new Promise((resolve) => setTimeout(() => resolve('<p>late</p>'), 3500)));
  exporter.trigger();
  jest.advanceTimersByTime(3000);
  await settle();
  expect(exporter.healthy).toBe(false);
  jest.advanceTimersByTime(600);
  await settle();
  expect(saved).toEqual([]);
  expect(health).toEqual([false]);
});

test.each([
  ['HTML over the cap', 'x'.repeat(RICH_EXPORT_MAX_HTML + 1)],
  ['formatting the editor cannot hold again', '<unsupported>x</unsupported>'],
])('%s is not saved', async (_name, html) => {
  const { exporter, saved } = setup(() => html);
  exporter.trigger();
  await settle();
  expect(saved).toEqual([]);
});

test('after a slow export the pipeline tries again on its own and is healthy once an export finishes in time', async () => {
  let delay = 3500;
  const { exporter, saved, health } = setup(() => new Promise((resolve) => setTimeout(() => resolve('<p>back</p>'), delay)));
  exporter.trigger();
  jest.advanceTimersByTime(3000);
  await settle();
  expect(exporter.healthy).toBe(false);
  delay = 10;
  jest.advanceTimersByTime(500);
  await settle();
  jest.advanceTimersByTime(10);
  await settle();
  expect(exporter.healthy).toBe(true);
  expect(saved).toEqual(['back']);
  expect(health).toEqual([false, true]);
});
