import React, { useMemo } from 'react';

import { Text, type KitTextProps } from '@/components/kit';
import { highlightParts } from '@/lib/search';
import { useTheme } from '@/lib/theme';

/** Text with the query's words marked; the service's snippet is drawn as plain text, never as markup. */
export function HighlightedText({ text, query, ...props }: KitTextProps & { text: string; query: string }) {
  const theme = useTheme();
  const parts = useMemo(() => highlightParts(text, query), [text, query]);
  return (
    <Text {...props}>
      {parts.map((part, i) =>
        part.match ? (
          <Text key={i} testID="search-highlight" size={props.size} weight="semibold" style={{ backgroundColor: theme.color.yellow[10], color: theme.text }}>
            {part.text}
          </Text>
        ) : (
          part.text
        ),
      )}
    </Text>
  );
}
