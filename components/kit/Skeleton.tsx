import React, { useEffect, useState } from 'react';
import { Animated, Easing, View, type DimensionValue, type ViewStyle } from 'react-native';

import { t } from '@/lib/i18n';
import { useReducedMotion, useScreenSm, useTheme } from '@/lib/theme';

const PULSE_MS = 1600;
const LINE_WIDTHS = ['62%', '48%', '70%', '55%', '40%', '66%'] as const;

export interface RowSkeletonPreset {
  rows: number;
  rowHeight: number;
  marginHorizontal?: number;
  paddingHorizontal: number;
  gap: number;
  leading?: { size: number; round: boolean };
  lines: number[];
  lineGap: number;
  time?: boolean;
  cells?: number[];
}

export const ROW_SKELETON_PRESETS = {
  room: { rows: 10, rowHeight: 65.5, paddingHorizontal: 12, gap: 12, leading: { size: 36, round: true }, lines: [12, 10], lineGap: 8, time: true },
  roomCompact: { rows: 12, rowHeight: 36, paddingHorizontal: 12, gap: 8, leading: { size: 20, round: true }, lines: [10], lineGap: 0 },
  feedItem: { rows: 8, rowHeight: 72, paddingHorizontal: 16, gap: 12, leading: { size: 36, round: true }, lines: [12, 10, 10], lineGap: 6, time: true },
  member: { rows: 8, rowHeight: 52, paddingHorizontal: 16, gap: 12, leading: { size: 36, round: true }, lines: [12, 10], lineGap: 6 },
  library: { rows: 8, rowHeight: 44, paddingHorizontal: 16, gap: 12, leading: { size: 24, round: false }, lines: [12], lineGap: 0, cells: [120, 96, 120] },
  dropdown: { rows: 5, rowHeight: 32, paddingHorizontal: 8, gap: 8, leading: { size: 20, round: false }, lines: [10], lineGap: 0 },
  session: { rows: 6, rowHeight: 60, paddingHorizontal: 16, gap: 12, leading: { size: 28, round: false }, lines: [12, 10], lineGap: 6, time: true },
} satisfies Record<string, RowSkeletonPreset>;
export type RowSkeletonPresetName = keyof typeof ROW_SKELETON_PRESETS;

function usePulse() {
  const reduced = useReducedMotion();
  const [value] = useState(() => new Animated.Value(1));
  useEffect(() => {
    if (reduced) return;
    const ease = Easing.inOut(Easing.ease);
    const loop = Animated.loop(
      Animated.sequence([
        Animated.timing(value, { toValue: 0.5, duration: PULSE_MS / 2, easing: ease, useNativeDriver: false }),
        Animated.timing(value, { toValue: 1, duration: PULSE_MS / 2, easing: ease, useNativeDriver: false }),
      ]),
    );
    loop.start();
    return () => loop.stop();
  }, [reduced, value]);
  return value;
}

export function Bone({ width, height, radius = 4, style }: { width: DimensionValue; height: number; radius?: number; style?: ViewStyle }) {
  const theme = useTheme();
  return <View style={[{ width, height, borderRadius: radius, backgroundColor: theme.color.gray[5] }, style]} />;
}

function SkeletonContainer({ label, children }: { label?: string; children?: React.ReactNode }) {
  const opacity = usePulse();
  return (
    <Animated.View role="progressbar" accessibilityLabel={label ?? t('common.loading', 'Loading')} style={{ opacity }}>
      {children}
    </Animated.View>
  );
}

export function RowSkeleton({ preset = 'room', rows, label }: { preset?: RowSkeletonPresetName; rows?: number; label?: string }) {
  const small = useScreenSm();
  const p: RowSkeletonPreset = ROW_SKELETON_PRESETS[preset];
  const cells = p.cells && !small ? p.cells : undefined;
  const lines = p.cells && small ? [12, 10] : p.lines;
  const rowHeight = p.cells && small ? 52.5 : p.rowHeight;
  return (
    <SkeletonContainer label={label}>
      {Array.from({ length: rows ?? p.rows }, (_, row) => (
        <View key={row} style={{ height: rowHeight, flexDirection: 'row', alignItems: 'center', paddingHorizontal: p.paddingHorizontal, gap: p.gap }}>
          {p.leading ? <Bone width={p.leading.size} height={p.leading.size} radius={p.leading.round ? p.leading.size / 2 : 4} /> : null}
          <View style={{ flex: 1, gap: p.lineGap }}>
            {lines.map((h, i) => (
              <Bone key={i} width={LINE_WIDTHS[(row + i) % LINE_WIDTHS.length]} height={h} />
            ))}
          </View>
          {cells?.map((w, i) => <Bone key={i} width={w} height={10} />)}
          {p.time ? <Bone width={28} height={10} /> : null}
        </View>
      ))}
    </SkeletonContainer>
  );
}

export function TitleSkeleton({ label }: { label?: string }) {
  return (
    <SkeletonContainer label={label}>
      <Bone width="40%" height={20} />
    </SkeletonContainer>
  );
}

export function MessageSkeleton({ rows = 4, label }: { rows?: number; label?: string }) {
  return (
    <SkeletonContainer label={label}>
      {Array.from({ length: rows }, (_, i) => (
        <View key={i} style={{ flexDirection: 'row', gap: 12, padding: 16 }}>
          <Bone width={36} height={36} radius={18} />
          <View style={{ flex: 1, gap: 8 }}>
            <Bone width="30%" height={12} />
            <Bone width={LINE_WIDTHS[i % LINE_WIDTHS.length]} height={12} />
            <Bone width={LINE_WIDTHS[(i + 2) % LINE_WIDTHS.length]} height={12} />
          </View>
        </View>
      ))}
    </SkeletonContainer>
  );
}

export function FormSkeleton({ fields = 3, label }: { fields?: number; label?: string }) {
  return (
    <SkeletonContainer label={label}>
      <View style={{ gap: 16 }}>
        {Array.from({ length: fields }, (_, i) => (
          <View key={i} style={{ gap: 8 }}>
            <Bone width="25%" height={12} />
            <Bone width="100%" height={36} radius={8} />
          </View>
        ))}
      </View>
    </SkeletonContainer>
  );
}
