import React from 'react';

import { Icon } from '@/components/kit/icons';
import type { ConnectorMentionTarget } from '@/lib/composer';
import { t } from '@/lib/i18n';
import { isInDesktopShell, openExternalUrl } from '@/lib/platform';
import { px, sharedTokens, type Theme } from '@/lib/theme';

const ICON_PX = 16;

// Kept in the text, inline, so a copied chip still reads "/name", but not drawn.
const HIDDEN: React.CSSProperties = { fontSize: 0, lineHeight: 0 };

export interface ConnectorChipProps {
  /** The mention address, as the paste readers expect it on the chip. */
  mentionUrl: string;
  /** The label as written, with its leading "/". */
  label: string;
  target: ConnectorMentionTarget | undefined;
  theme: Theme;
  compact: boolean;
}

function ChipIcon({ url, color }: { url: string | undefined; color: string }) {
  const [failed, setFailed] = React.useState<string | undefined>(undefined);
  const box: React.CSSProperties = { display: 'inline-block', width: ICON_PX, height: ICON_PX, marginRight: 4, verticalAlign: 'middle' };
  if (url && failed !== url) {
    return (
      <img
        src={url}
        alt=""
        aria-hidden
        width={ICON_PX}
        height={ICON_PX}
        referrerPolicy="no-referrer"
        draggable={false}
        onError={() => setFailed(url)}
        style={{ ...box, objectFit: 'contain', borderRadius: px(sharedTokens.borderRadius.xxsmall) }}
      />
    );
  }
  return (
    <span aria-hidden style={box}>
      <Icon name="cube" pixelSize={ICON_PX} color={color} />
    </span>
  );
}

export function ConnectorChip({ mentionUrl, label, target, theme, compact }: ConnectorChipProps) {
  const name = label.slice(1);
  const details = target?.detailsUrl;
  const fontSize = px(compact ? sharedTokens.fontSize.xsmall : sharedTokens.fontSize.xsmallplus);
  const onDetails = (event: React.MouseEvent<HTMLAnchorElement>) => {
    // The shell has no tabs: its own external-link path opens the system browser (or the route in place).
    if (!details || !isInDesktopShell()) return;
    event.preventDefault();
    void openExternalUrl(details);
  };
  // Inline, not a flex box: copied as plain text it stays on its line, and it sits on the text's baseline.
  return (
    <span
      role="group"
      aria-label={`Mention: ${label}`}
      data-mention-url={mentionUrl}
      title={details ? undefined : t('components.markdown.detailsUnavailable', 'Details unavailable')}
      style={{
        padding: '1px 6px',
        borderRadius: px(sharedTokens.borderRadius.xsmall),
        border: `1px solid ${theme.color.gray[10]}`,
        backgroundColor: theme.color.gray[5],
        color: theme.text,
        fontSize,
        fontWeight: 500,
        whiteSpace: 'nowrap',
      }}
    >
      <ChipIcon url={target?.iconUrl} color={theme.secondary} />
      <span>
        <span style={HIDDEN}>/</span>
        {details ? (
          <a href={details} target="_blank" rel="noopener noreferrer" onClick={onDetails} style={{ color: theme.primary, textDecoration: 'none' }}>
            {name}
          </a>
        ) : (
          name
        )}
      </span>
    </span>
  );
}
