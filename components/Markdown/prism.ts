// Prism must not look for code elements in the page on its own: only the code viewer calls it.
const host = globalThis as { Prism?: { manual?: boolean; disableWorkerMessageHandler?: boolean } };
host.Prism = { ...(host.Prism ?? {}), manual: true, disableWorkerMessageHandler: true };
