import React, { useMemo, useState, type ReactNode } from 'react';
import { useRouter } from 'expo-router';
import { Pressable, View } from 'react-native';
import { Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { Markdown } from '@/components/Markdown';
import { t } from '@/lib/i18n';
import {
  WORK_SESSION_NAVIGATION_ENABLED,
  getWorkSessionAccessibilityLabel,
  getWorkSessionPill,
  getWorkSessionResponse,
  getWorkSessionTitle,
  type WorkSessionDisplayState,
  type WorkSessionResponse,
  type WorkSessionTone,
} from '@/lib/message-content';
import type { Message } from '@/lib/messages';
import { getWorkSessionScreenRoute } from '@/lib/routes';
import { px, space, useTheme, type Theme } from '@/lib/theme';

// The card an agent message shows for the work session it opened: title, state and one line of progress.

export interface UseWorkSessionResponse extends WorkSessionResponse {
  /** Opens the session screen; absent while there is none to open. */
  open?: () => void;
}

/** Whether the message draws a work-session card, and how pressing it opens the session screen. */
export function useWorkSessionResponse(message: Message | null | undefined, hidden = false): UseWorkSessionResponse {
  const router = useRouter();
  return useMemo(() => {
    const response = getWorkSessionResponse(message, hidden, WORK_SESSION_NAVIGATION_ENABLED);
    const sessionId = response.sessionId;
    if (!response.shown || !sessionId) return response;
    return { ...response, open: () => router.push(getWorkSessionScreenRoute(sessionId, { from: 'card' }) as never) };
  }, [message, hidden, router]);
}

const TONE_HUE: Record<WorkSessionTone, 'green' | 'red' | 'yellow' | 'gray'> = { green: 'green', red: 'red', yellow: 'yellow', gray: 'gray' };

function pillColours(theme: Theme, tone: WorkSessionTone): { fg: string; bg: string } {
  const hue = theme.color[TONE_HUE[tone]];
  return { fg: tone === 'gray' ? hue[60] : hue[90], bg: hue[5] };
}

export function WorkSessionStatePill({ state }: { state: WorkSessionDisplayState }) {
  const theme = useTheme();
  const pill = getWorkSessionPill(state);
  const { fg, bg } = pill.primary ? { fg: theme.white, bg: theme.primary } : pillColours(theme, pill.tone);
  return (
    <View
      testID={`work-session-state-${state}`}
      style={{ flexDirection: 'row', alignItems: 'center', gap: space(1), paddingHorizontal: space(2), paddingVertical: 2, borderRadius: px(theme.borderRadius.max), backgroundColor: bg }}
    >
      <Icon name={pill.icon} pixelSize={12} color={fg} />
      <Text size="xsmall" weight="medium" color={fg} numberOfLines={1}>
        {pill.label}
      </Text>
    </View>
  );
}

export interface WorkSessionCardProps {
  message: Message;
  /** What the card shows (from `useWorkSessionResponse`). */
  response: UseWorkSessionResponse;
  /** The session's task controls, at the right of the description of a running, waiting or paused session. */
  controls?: ReactNode;
  onDelete?: () => void;
}

const CONTROLLED_STATES = new Set<WorkSessionDisplayState>(['running', 'waiting', 'paused', 'needs_input']);

export function WorkSessionCard({ response, controls, onDelete }: WorkSessionCardProps) {
  const theme = useTheme();
  const [hovered, setHovered] = useState(false);
  if (!response.shown || !response.displayState) return null;
  const state = response.displayState;
  const pill = getWorkSessionPill(state);
  const showControls = CONTROLLED_STATES.has(state) && (controls || onDelete);
  // The card opens the session from anywhere but its controls; a button cannot hold buttons, so the opener lies
  // under the content and the content lets presses through except on the controls.
  return (
    <View
      testID="work-session-card"
      style={{
        alignSelf: 'stretch',
        borderWidth: 1,
        borderColor: hovered ? theme.primary : theme.border.subtle,
        borderRadius: px(theme.borderRadius.large),
        backgroundColor: theme.panel.card,
      }}
    >
      <Pressable
        accessibilityRole="button"
        accessibilityLabel={getWorkSessionAccessibilityLabel(response.title, pill.label)}
        onPress={response.open}
        disabled={!response.open}
        onHoverIn={() => setHovered(true)}
        onHoverOut={() => setHovered(false)}
        style={{ position: 'absolute', top: 0, left: 0, right: 0, bottom: 0, borderRadius: px(theme.borderRadius.large) }}
      />
      <View pointerEvents="box-none" style={{ gap: space(2), padding: space(3) }}>
        <View pointerEvents="none" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
          <Icon name="work-session" pixelSize={16} color={theme.color.gray[70]} />
          <Text weight="medium" numberOfLines={1} style={{ flex: 1, minWidth: 0 }}>
            {getWorkSessionTitle(response.title)}
          </Text>
          <WorkSessionStatePill state={state} />
        </View>
        {response.description ? (
          <View pointerEvents="box-none" style={{ flexDirection: 'row', alignItems: 'center', gap: space(2) }}>
            <View pointerEvents="none" style={{ flex: 1, minWidth: 0 }}>
              <Markdown content={response.description} singleLinePreview muted compact selectable={false} />
            </View>
            {showControls ? (
              <View style={{ flexDirection: 'row', alignItems: 'center', gap: space(1) }}>
                {controls}
                {onDelete ? (
                  <Pressable
                    accessibilityRole="button"
                    accessibilityLabel={t('chats:workSession.delete', 'Delete')}
                    onPress={onDelete}
                    style={(s) => ({ padding: space(1), borderRadius: px(theme.borderRadius.xsmall), backgroundColor: (s as { hovered?: boolean }).hovered ? theme.activeHover : 'transparent' })}
                  >
                    <Icon name="delete" pixelSize={14} color={theme.color.gray[60]} />
                  </Pressable>
                ) : null}
              </View>
            ) : null}
          </View>
        ) : null}
      </View>
    </View>
  );
}
