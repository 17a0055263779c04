import React from 'react';
import { Text, View, type TextStyle } from 'react-native';
import type { Token, Tokens } from 'marked';

import type { ConnectorMentionTarget } from '@/lib/composer';
import { isAllowedImageUrl, isAllowedLinkUrl, parseMentionLink, TRANSPARENT_PIXEL_GIF } from '@/lib/markdown';
import { px, sharedTokens, space, type Theme } from '@/lib/theme';

import { CodeBlock } from './CodeBlock';
import { ConnectorChip } from './ConnectorChip';
import { MathView } from './MathView';

export interface RenderContext {
  theme: Theme;
  muted: boolean;
  compact: boolean;
  selectable: boolean;
  isStreaming: boolean;
  withoutImages: boolean;
  onLink: (url: string, text: string) => void;
  onTaskToggle?: (index: number, checked: boolean) => void;
  taskCounter: { next: number };
  /** Set when connector mentions are drawn as chips: what the catalogue knows of a connector id. */
  connectorTarget?: (id: string) => ConnectorMentionTarget | undefined;
}

function textColor(ctx: RenderContext): string {
  return ctx.muted ? ctx.theme.secondary : ctx.theme.text;
}

function baseText(ctx: RenderContext): TextStyle {
  return {
    color: textColor(ctx),
    fontFamily: sharedTokens.fontFamily.normal,
    fontSize: px(ctx.compact ? sharedTokens.fontSize.xsmallplus : sharedTokens.fontSize.small),
    lineHeight: Math.round(px(ctx.compact ? sharedTokens.fontSize.xsmallplus : sharedTokens.fontSize.small) * sharedTokens.lineHeight.smallParagraph),
  };
}

function plainOf(tokens: Token[] | undefined): string {
  return (tokens ?? []).map((t) => ('tokens' in t && t.tokens ? plainOf(t.tokens) : 'text' in t ? String(t.text) : t.raw)).join('');
}

export function renderInline(tokens: Token[] | undefined, ctx: RenderContext, keyPrefix = 'i'): React.ReactNode[] {
  return (tokens ?? []).map((token, index) => {
    const key = `${keyPrefix}${index}`;
    switch (token.type) {
      case 'strong':
        return <Text key={key} style={{ fontWeight: '600' }}>{renderInline(token.tokens, ctx, key)}</Text>;
      case 'em':
        return <Text key={key} style={{ fontStyle: 'italic' }}>{renderInline(token.tokens, ctx, key)}</Text>;
      case 'del':
        return <Text key={key} style={{ textDecorationLine: 'line-through' }}>{renderInline(token.tokens, ctx, key)}</Text>;
      case 'codespan':
        return (
          <Text
            key={key}
            style={{
              fontFamily: sharedTokens.fontFamily.monospace,
              fontSize: px(sharedTokens.fontSize.xsmallplus),
              backgroundColor: ctx.theme.color.gray[5],
              borderRadius: px(sharedTokens.borderRadius.xsmall),
              paddingHorizontal: 4,
            }}
          >
            {decodeEntities((token as Tokens.Codespan).text)}
          </Text>
        );
      case 'br':
        return <Text key={key}>{'\n'}</Text>;
      case 'link': {
        const link = token as Tokens.Link;
        if (ctx.connectorTarget) {
          const mention = parseMentionLink(link.href);
          const text = plainOf(link.tokens);
          if (mention?.type === 'connector' && text.startsWith('/')) {
            return <ConnectorChip key={key} mentionUrl={link.href} label={text} target={ctx.connectorTarget(mention.id)} theme={ctx.theme} compact={ctx.compact} />;
          }
        }
        const label = renderInline(link.tokens, ctx, key);
        if (!isAllowedLinkUrl(link.href)) return <Text key={key}>{label}</Text>;
        return (
          <Text
            key={key}
            role="link"
            accessibilityRole="link"
            style={{ color: ctx.theme.primary, textDecorationLine: 'underline' }}
            onPress={(event) => {
              event?.preventDefault?.();
              ctx.onLink(link.href, plainOf(link.tokens));
            }}
          >
            {label}
          </Text>
        );
      }
      case 'image': {
        const image = token as Tokens.Image;
        if (ctx.withoutImages || !isAllowedImageUrl(image.href, TRANSPARENT_PIXEL_GIF)) return <Text key={key}>{image.text}</Text>;
        return React.createElement('img', {
          key,
          src: image.href,
          alt: image.text,
          referrerPolicy: 'no-referrer',
          style: { maxWidth: '100%', maxHeight: 480, borderRadius: px(sharedTokens.borderRadius.small), verticalAlign: 'middle' },
        });
      }
      case 'inlineMath':
        return <MathView key={key} tex={(token as unknown as { text: string }).text} display={false} color={textColor(ctx)} />;
      case 'escape':
      case 'text': {
        const t = token as Tokens.Text;
        if (t.tokens?.length) return <React.Fragment key={key}>{renderInline(t.tokens, ctx, key)}</React.Fragment>;
        return <React.Fragment key={key}>{decodeEntities(t.text)}</React.Fragment>;
      }
      default:
        // Raw HTML and anything unknown is shown as its source text, never as markup.
        return <React.Fragment key={key}>{token.raw}</React.Fragment>;
    }
  });
}

const ENTITY: Record<string, string> = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", '#33': '!' };

function decodeEntities(text: string): string {
  if (!text.includes('&')) return text;
  return text.replace(/&(amp|lt|gt|quot|#39|#33);/g, (_m, name: string) => ENTITY[name]);
}

const HEADING_SIZES = ['xlarge', 'large', 'medium', 'small', 'small', 'xsmall'] as const;

function listMarker(list: Tokens.List, index: number): string {
  if (!list.ordered) return '\u2022';
  const start = typeof list.start === 'number' ? list.start : 1;
  return `${start + index}.`;
}

export function renderBlocks(tokens: Token[], ctx: RenderContext, keyPrefix = 'b'): React.ReactNode[] {
  const gap = ctx.compact ? space(1) : space(2);
  return tokens.map((token, index) => {
    const key = `${keyPrefix}${index}`;
    switch (token.type) {
      case 'space':
        return null;
      case 'paragraph': {
        const p = token as Tokens.Paragraph;
        if (p.text === '\u200B') return <View key={key} style={{ height: baseText(ctx).lineHeight }} />;
        return (
          <Text key={key} selectable={ctx.selectable} style={baseText(ctx)}>
            {renderInline(p.tokens, ctx, key)}
          </Text>
        );
      }
      case 'text': {
        const t = token as Tokens.Text;
        return (
          <Text key={key} selectable={ctx.selectable} style={baseText(ctx)}>
            {t.tokens ? renderInline(t.tokens, ctx, key) : decodeEntities(t.text)}
          </Text>
        );
      }
      case 'heading': {
        const h = token as Tokens.Heading;
        const size = px(sharedTokens.fontSize[HEADING_SIZES[Math.min(h.depth, 6) - 1]]);
        return (
          <Text
            key={key}
            role="heading"
            aria-level={h.depth}
            selectable={ctx.selectable}
            style={{ ...baseText(ctx), fontSize: size, lineHeight: Math.round(size * 1.3), fontWeight: '600', marginTop: index ? gap : 0 }}
          >
            {renderInline(h.tokens, ctx, key)}
          </Text>
        );
      }
      case 'hr':
        return <View key={key} style={{ height: 1, backgroundColor: ctx.theme.color.gray[20], marginVertical: gap }} />;
      case 'blockquote':
        return (
          <View key={key} style={{ borderLeftWidth: 3, borderLeftColor: ctx.theme.color.gray[20], paddingLeft: space(3), gap }}>
            {renderBlocks((token as Tokens.Blockquote).tokens, { ...ctx, muted: true }, key)}
          </View>
        );
      case 'list': {
        const list = token as Tokens.List;
        return (
          <View key={key} style={{ gap: space(1) }}>
            {list.items.map((item, i) => {
              const taskIndex = item.task ? ctx.taskCounter.next++ : -1;
              return (
                <View key={`${key}-${i}`} style={{ flexDirection: 'row', gap: space(2) }}>
                  {item.task ? (
                    <Text
                      role="checkbox"
                      aria-checked={!!item.checked}
                      onPress={ctx.onTaskToggle ? () => ctx.onTaskToggle?.(taskIndex, !item.checked) : undefined}
                      style={{ ...baseText(ctx), width: 18 }}
                    >
                      {item.checked ? '\u2611' : '\u2610'}
                    </Text>
                  ) : (
                    <Text style={{ ...baseText(ctx), minWidth: list.ordered ? 20 : 10 }}>{listMarker(list, i)}</Text>
                  )}
                  <View style={{ flex: 1, gap: space(1) }}>{renderBlocks(item.tokens.filter((t) => t.type !== 'checkbox'), ctx, `${key}-${i}-`)}</View>
                </View>
              );
            })}
          </View>
        );
      }
      case 'code': {
        const code = token as Tokens.Code;
        return <CodeBlock key={key} code={code.text} language={(code.lang ?? '').split(/\s+/)[0]} isStreaming={ctx.isStreaming} withoutImages={ctx.withoutImages} />;
      }
      case 'table':
        return <MarkdownTable key={key} table={token as Tokens.Table} ctx={ctx} />;
      case 'blockMath':
        return <MathView key={key} tex={(token as unknown as { text: string }).text} display color={textColor(ctx)} />;
      default:
        // HTML blocks and anything unknown: their source as plain text.
        return (
          <Text key={key} selectable={ctx.selectable} style={baseText(ctx)}>
            {token.raw.trim()}
          </Text>
        );
    }
  });
}

export function MarkdownTable({ table, ctx }: { table: Tokens.Table; ctx: RenderContext }) {
  const border = ctx.theme.color.gray[10];
  const cell = (c: Tokens.TableCell, i: number, header: boolean) => (
    <View
      key={i}
      style={{ flex: 1, minWidth: 80, padding: space(2), borderRightWidth: i < table.header.length - 1 ? 1 : 0, borderColor: border, backgroundColor: header ? ctx.theme.color.gray[5] : undefined }}
    >
      <Text selectable={ctx.selectable} style={{ ...baseText(ctx), fontWeight: header ? '600' : '400', textAlign: c.align ?? 'left' }}>
        {renderInline(c.tokens, ctx, `c${i}`)}
      </Text>
    </View>
  );
  return (
    <View role="table" style={{ borderWidth: 1, borderColor: border, borderRadius: px(sharedTokens.borderRadius.small), overflow: 'hidden', alignSelf: 'flex-start', maxWidth: '100%' }}>
      <View role="row" style={{ flexDirection: 'row' }}>{table.header.map((c, i) => cell(c, i, true))}</View>
      {table.rows.map((row, r) => (
        <View role="row" key={r} style={{ flexDirection: 'row', borderTopWidth: 1, borderColor: border }}>
          {row.map((c, i) => cell(c, i, false))}
        </View>
      ))}
    </View>
  );
}
