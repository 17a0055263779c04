import React from 'react';
import { View } from 'react-native';

import { Body, Bone, Caption, Text } from '@/components/kit';
import { Markdown } from '@/components/Markdown';
import { t, useDatetimeFormatters } from '@/lib/i18n';
import type { MemoryNode } from '@/lib/shared-context';
import { px, space, useTheme } from '@/lib/theme';

import { LoadFailed } from './EditableSection';

const MAX_DEPTH = 4;

function Node({ node, depth }: { node: MemoryNode; depth: number }) {
  const theme = useTheme();
  return (
    <View style={{ gap: space(1), paddingLeft: depth ? space(3) : 0, borderLeftWidth: depth ? px(theme.borderWidth.thin) : 0, borderColor: theme.border.subtle }}>
      {node.title ? <Text weight="semibold">{node.title}</Text> : null}
      {node.content ? <Markdown content={node.content} compact withoutImages /> : null}
      {depth < MAX_DEPTH && node.children?.length ? (
        <View style={{ gap: space(2), marginTop: space(1) }}>
          {node.children.map((child) => (
            <Node key={child.id} node={child} depth={depth + 1} />
          ))}
        </View>
      ) : null}
    </View>
  );
}

/** A memory tree as the service sends it; every text goes through the safe Markdown view. */
export function MemoryTree({
  nodes,
  isLoading,
  failed,
  onRetry,
  updatedAt,
}: {
  nodes: MemoryNode[] | undefined;
  isLoading: boolean;
  failed: boolean;
  onRetry: () => void;
  updatedAt?: string | null;
}) {
  const { formatTimestampToDateAndTime } = useDatetimeFormatters();
  if (isLoading) return <Bone width="100%" height={64} />;
  if (failed || !nodes) return <LoadFailed onRetry={onRetry} />;
  if (!nodes.length) return <Body intent="secondary">{t('settings:context.noMemory', 'Nothing remembered yet.')}</Body>;
  return (
    <View style={{ gap: space(3) }}>
      {nodes.map((node) => (
        <Node key={node.id} node={node} depth={0} />
      ))}
      {updatedAt ? <Caption>{t('settings:context.memoryUpdated', 'Updated {{time}}', { time: formatTimestampToDateAndTime(updatedAt) })}</Caption> : null}
    </View>
  );
}
