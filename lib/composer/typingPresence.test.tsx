import { act, renderHook } from '@testing-library/react';

import { TYPING_IDLE_MS, useTypingPresence, type TypingPresenceOptions } from './typingPresence';

beforeEach(() => jest.useFakeTimers());
afterEach(() => jest.useRealTimers());

function mount(options: Partial<TypingPresenceOptions> = {}) {
  const sent: string[] = [];
  const callbacks = { onTypingStarted: () => sent.push('started'), onTypingStopped: () => sent.push('stopped') };
  const hook = renderHook((props: Partial<TypingPresenceOptions>) => useTypingPresence({ ...callbacks, ...props }), { initialProps: options });
  return { ...hook, sent };
}

describe('useTypingPresence', () => {
  it('announces once per burst and stops 3 s after the last change', () => {
    const { result, sent } = mount();
    act(() => result.current.onTextChange('h'));
    act(() => jest.advanceTimersByTime(TYPING_IDLE_MS - 1));
    act(() => result.current.onTextChange('hi'));
    act(() => jest.advanceTimersByTime(TYPING_IDLE_MS - 1));
    expect(sent).toEqual(['started']);
    act(() => jest.advanceTimersByTime(1));
    expect(sent).toEqual(['started', 'stopped']);
    act(() => result.current.onTextChange('hi!'));
    expect(sent).toEqual(['started', 'stopped', 'started']);
  });

  it.each([
    ['the text is emptied', (r: ReturnType<typeof mount>) => r.result.current.onTextChange('  ')],
    ['stop is called', (r: ReturnType<typeof mount>) => r.result.current.stop()],
    ['it is reset', (r: ReturnType<typeof mount>) => r.result.current.reset()],
    ['it is disabled', (r: ReturnType<typeof mount>) => r.rerender({ enabled: false })],
    ['the composer goes away', (r: ReturnType<typeof mount>) => r.unmount()],
  ])('stops at once when %s, and only after it started', (_case, end) => {
    const idle = mount();
    act(() => end(idle));
    expect(idle.sent).toEqual([]);
    const busy = mount();
    act(() => busy.result.current.onTextChange('x'));
    act(() => end(busy));
    expect(busy.sent).toEqual(['started', 'stopped']);
    act(() => jest.advanceTimersByTime(TYPING_IDLE_MS));
    expect(busy.sent).toEqual(['started', 'stopped']);
  });

  it('says nothing for the first change of a restored draft, and again after a reset', () => {
    const { result, sent } = mount({ hasInitialContent: true });
    act(() => result.current.onTextChange('draft'));
    expect(sent).toEqual([]);
    act(() => result.current.onTextChange('draft!'));
    expect(sent).toEqual(['started']);
    act(() => result.current.reset(true));
    act(() => result.current.onTextChange('next'));
    expect(sent).toEqual(['started', 'stopped']);
  });

  it('ends a burst with the stop callback it began with', () => {
    const stops: string[] = [];
    const { result, rerender } = renderHook((props: { room: string }) =>
      useTypingPresence({ onTypingStarted: () => {}, onTypingStopped: () => stops.push(props.room) }), { initialProps: { room: 'a' } });
    act(() => result.current.onTextChange('x'));
    rerender({ room: 'b' });
    act(() => jest.advanceTimersByTime(TYPING_IDLE_MS));
    expect(stops).toEqual(['a']);
  });

  it('sends nothing while disabled', () => {
    const { result, sent } = mount({ enabled: false });
    act(() => result.current.onTextChange('x'));
    expect(sent).toEqual([]);
  });
});
