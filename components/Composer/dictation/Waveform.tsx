import React, { useEffect, useState } from 'react';
import { View } from 'react-native';

import { px, space, useTheme } from '@/lib/theme';

// The live level of the microphone as a row of bars; without audio processing (or before sound arrives) the bars
// rest at their lowest.

const BARS = 24;
const MIN_HEIGHT = 3;
const MAX_HEIGHT = 20;

function useLevels(stream: MediaStream | null): number[] {
  const [levels, setLevels] = useState<number[]>(() => new Array(BARS).fill(0));
  useEffect(() => {
    const Context = typeof window === 'undefined' ? undefined : (window.AudioContext ?? (window as unknown as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext);
    if (!stream || !Context) return;
    let context: AudioContext;
    try {
      context = new Context();
    } catch {
      return;
    }
    const analyser = context.createAnalyser();
    analyser.fftSize = 256;
    const source = context.createMediaStreamSource(stream);
    source.connect(analyser);
    const data = new Uint8Array(analyser.fftSize);
    const history: number[] = new Array(BARS).fill(0);
    let frame = 0;
    let last = 0;
    const tick = (time: number) => {
      frame = requestAnimationFrame(tick);
      if (time - last < 80) return;
      last = time;
      analyser.getByteTimeDomainData(data);
      let peak = 0;
      for (const value of data) peak = Math.max(peak, Math.abs(value - 128));
      history.shift();
      history.push(Math.min(1, peak / 64));
      setLevels([...history]);
    };
    frame = requestAnimationFrame(tick);
    return () => {
      cancelAnimationFrame(frame);
      source.disconnect();
      void context.close().catch(() => undefined);
    };
  }, [stream]);
  return levels;
}

export function Waveform({ stream }: { stream: MediaStream | null }) {
  const theme = useTheme();
  const levels = useLevels(stream);
  return (
    <View testID="dictation-waveform" style={{ flexDirection: 'row', alignItems: 'center', gap: 2, height: MAX_HEIGHT, flex: 1, minWidth: 0, overflow: 'hidden', paddingHorizontal: space(1) }}>
      {levels.map((level, index) => (
        <View
          key={index}
          style={{ width: 3, height: MIN_HEIGHT + level * (MAX_HEIGHT - MIN_HEIGHT), borderRadius: px(theme.borderRadius.small), backgroundColor: theme.color.red[50] }}
        />
      ))}
    </View>
  );
}
