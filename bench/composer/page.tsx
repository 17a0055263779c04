// Runs inside the page: the room's composer (plain field, then rich editor) holding 60000 characters, and a bare
// textarea holding the same, side by side in one page. Each key press is timed from its keydown to the frame after
// the character is painted (the task queued behind the next animation frame).
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import React from 'react';
import { createRoot } from 'react-dom/client';
import { View } from 'react-native';

import { MessageInput, MessageInputContextProvider, useMessageInputContext } from '@/components/Composer';
import { RichComposerPreferenceStore } from '@/lib/composer';
import { UserStore } from '@/lib/storage';
import { ThemeProvider } from '@/lib/theme';

export type FieldName = 'plain' | 'rich' | 'textarea';

declare global {
  interface Window {
    /** Mounts the field holding `chars` characters and answers the selector of its editable element. */
    mountField(name: FieldName, chars: number): Promise<string>;
    /** Starts timing keys typed into the mounted field; `read` gives the latencies in ms. */
    startTiming(): void;
    readTiming(): number[];
    runBench: () => void;
  }
}

// The animation driver reads Node's `global` when a button unmounts; the bundle runs as a plain page script.
(globalThis as { global?: unknown }).global ??= globalThis;
UserStore.setItem({ id: 'bench-user', name: 'Bench' });

const filler = (chars: number) => {
  const line = 'The quick brown fox jumps over the lazy dog and keeps on running. ';
  let text = '';
  while (text.length < chars) text += line.length + text.length > chars ? line.slice(0, chars - text.length) : line;
  return text.slice(0, chars);
};

const host = document.createElement('div');
host.style.cssText = 'width: 900px; height: 700px; display: flex; flex-direction: column; justify-content: flex-end;';
document.body.appendChild(host);
let root: ReturnType<typeof createRoot> | null = null;

// The composer reads the room's meta through the query cache; the bench page has no service, so nothing is fetched.
const queries = new QueryClient({ defaultOptions: { queries: { enabled: false, retry: false } } });

const noSend = () => ({ admitted: true as const, composerDisposition: 'reset' as const });

function Composer({ text }: { text: string }) {
  return (
    <QueryClientProvider client={queries}>
      <ThemeProvider>
        <View style={{ flex: 1, justifyContent: 'flex-end' }}>
          <MessageInputContextProvider draftScope="bench-room" allowRichText>
            <SeededInput text={text} />
          </MessageInputContextProvider>
        </View>
      </ThemeProvider>
    </QueryClientProvider>
  );
}

// The composer starts with the text as a draft would leave it.
function SeededInput({ text }: { text: string }) {
  const { setMessage } = useMessageInputContext();
  const seeded = React.useRef(false);
  React.useLayoutEffect(() => {
    if (seeded.current) return;
    seeded.current = true;
    setMessage(text);
  }, [setMessage, text]);
  return <MessageInput roomId="bench-room" roomName="bench" isConnected handleSendMessage={noSend} placeholder="Send a message" />;
}

let latencies: number[] = [];
let pending: number | null = null;
let listening: HTMLElement | null = null;

const onKeyDown = (event: KeyboardEvent) => {
  if (event.key.length === 1) pending = event.timeStamp;
};
const onInput = () => {
  const started = pending;
  pending = null;
  if (started === null) return;
  requestAnimationFrame(() => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => latencies.push(performance.now() - started);
    channel.port2.postMessage(null);
  });
};

window.mountField = async (name, chars) => {
  root?.unmount();
  host.textContent = '';
  latencies = [];
  const text = filler(chars);
  if (name === 'textarea') {
    const area = document.createElement('textarea');
    area.value = text;
    area.style.cssText = 'width: 100%; height: 132px; font: 14px/20px sans-serif; resize: none;';
    area.setAttribute('data-field', 'textarea');
    host.appendChild(area);
    return '[data-field=textarea]';
  }
  // The text goes in through the plain field; the rich editor then takes it over as it does a draft's.
  RichComposerPreferenceStore.set('plain');
  root = createRoot(host);
  root.render(<Composer text={text} />);
  if (name === 'rich') {
    await waitForLength('[data-testid=composer-input]', chars);
    RichComposerPreferenceStore.set('rich');
  }
  const selector = name === 'rich' ? '[data-testid=composer-rich-input] [contenteditable=true]' : '[data-testid=composer-input]';
  await waitForLength(selector, chars);
  return selector;
};

async function waitForLength(selector: string, chars: number): Promise<void> {
  const deadline = performance.now() + 20000;
  while (performance.now() < deadline) {
    const el = document.querySelector(selector) as HTMLElement | null;
    const length = el ? ('value' in el ? (el as HTMLTextAreaElement).value.length : el.innerText.length) : 0;
    if (el && length >= chars - 10) return;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${selector} did not show its ${chars} characters`);
}

window.startTiming = () => {
  latencies = [];
  listening?.removeEventListener('keydown', onKeyDown, true);
  listening?.removeEventListener('input', onInput, true);
  listening = host;
  host.addEventListener('keydown', onKeyDown, true);
  host.addEventListener('input', onInput, true);
};
window.readTiming = () => [...latencies];
window.runBench = () => {};
