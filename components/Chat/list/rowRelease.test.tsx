import { act, render, screen } from '@testing-library/react';
import React from 'react';
import { Text } from 'react-native';

import { RowHeights, createRowReleaseQueue, useRowRelease, type RowReleaseQueue } from './rowRelease';

function manualFrames() {
  const frames: (() => void)[] = [];
  return {
    nextFrame: (run: () => void) => frames.push(run),
    pending: () => frames.length,
    step: () => frames.shift()?.(),
  };
}

describe('the row release queue', () => {
  it('lets rows through a few per frame, oldest first, until none wait', () => {
    const frames = manualFrames();
    const queue = createRowReleaseQueue(2, frames.nextFrame);
    const released: number[] = [];
    for (let i = 0; i < 5; i += 1) queue.enqueue(() => released.push(i));
    expect(frames.pending()).toBe(1);
    frames.step();
    expect(released).toEqual([0, 1]);
    frames.step();
    frames.step();
    expect(released).toEqual([0, 1, 2, 3, 4]);
    expect(frames.pending()).toBe(0);
  });

  it('skips a row that left before its turn and schedules nothing once empty', () => {
    const frames = manualFrames();
    const queue = createRowReleaseQueue(1, frames.nextFrame);
    const released: string[] = [];
    const cancelA = queue.enqueue(() => released.push('a'));
    queue.enqueue(() => released.push('b'));
    cancelA();
    frames.step();
    expect(released).toEqual(['b']);
    expect(frames.pending()).toBe(0);
  });
});

function Row({ queue, label }: { queue: RowReleaseQueue | null; label: string }) {
  return <Text>{useRowRelease(queue) ? label : 'waiting'}</Text>;
}

describe('useRowRelease', () => {
  it('draws at once without a queue, and after its frame with one', () => {
    const frames = manualFrames();
    const queue = createRowReleaseQueue(1, frames.nextFrame);
    render(
      <>
        <Row queue={null} label="first screen" />
        <Row queue={queue} label="arrived later" />
      </>,
    );
    expect(screen.getByText('first screen')).toBeTruthy();
    expect(screen.getByText('waiting')).toBeTruthy();
    act(() => frames.step());
    expect(screen.getByText('arrived later')).toBeTruthy();
  });
});

describe('remembered row heights', () => {
  it('keeps the most recently drawn rows within its limit', () => {
    const heights = new RowHeights(2);
    heights.set('a', 10);
    heights.set('b', 20);
    heights.set('a', 11);
    heights.set('c', 30);
    expect([heights.get('a'), heights.get('b'), heights.get('c'), heights.size]).toEqual([11, undefined, 30, 2]);
  });
});
