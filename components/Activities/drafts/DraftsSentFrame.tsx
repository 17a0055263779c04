import { useIsFocused, useRouter } from 'expo-router';
import React, { useEffect, useRef, type ReactNode } from 'react';
import { Pressable, View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { getDraftsSentRoute, NOTIFICATIONS_ROUTE } from '@/lib/routes';
import { px, space, useScreenSm, useTheme } from '@/lib/theme';

// The card that holds the drafts list and the sent list, with a tab for each; a tab replaces the route with its list.

export type DraftsSentTab = 'drafts' | 'sent';

const TABS: readonly DraftsSentTab[] = ['drafts', 'sent'];

const tabLabel = (tab: DraftsSentTab) => (tab === 'drafts' ? t('drafts.tabs.drafts', 'Drafts') : t('drafts.tabs.sent', 'Sent'));

export interface DraftsSentFrameProps {
  active: DraftsSentTab;
  /** The frame is what the tab shows now (false while a room opened from a list stands over it). */
  frameActive?: boolean;
  children?: ReactNode;
}

export function DraftsSentFrame({ active, frameActive = true, children }: DraftsSentFrameProps) {
  const theme = useTheme();
  const router = useRouter();
  const small = useScreenSm();
  const focused = useIsFocused();
  const bodyRef = useRef<View>(null);

  // The chosen list takes focus when the frame becomes active.
  const isActive = focused && frameActive;
  useEffect(() => {
    if (!isActive) return;
    (bodyRef.current as unknown as { focus?: () => void } | null)?.focus?.();
  }, [isActive, active]);

  const choose = (tab: DraftsSentTab) => {
    if (tab !== active) router.replace(getDraftsSentRoute(tab) as never);
  };
  const other = active === 'drafts' ? 'sent' : 'drafts';

  const tabs = (
    <View accessibilityRole="tablist" accessibilityLabel={t('drafts.tabs.label', 'Drafts and sent')} style={{ flexDirection: 'row', gap: space(1) }}>
      {TABS.map((tab) => {
        const selected = tab === active;
        return (
          <Pressable
            key={tab}
            testID={`drafts-sent-tab-${tab}`}
            accessibilityRole="tab"
            accessibilityState={{ selected }}
            onPress={() => choose(tab)}
            {...({
              onKeyDown: (e: { key: string; preventDefault(): void }) => {
                if (e.key === ' ') {
                  e.preventDefault();
                  choose(tab);
                } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
                  e.preventDefault();
                  choose(other);
                }
              },
            } as object)}
            style={{ paddingHorizontal: space(3), height: 28, justifyContent: 'center', borderRadius: 14, backgroundColor: selected ? theme.color.gray[10] : 'transparent' }}
          >
            <Text size="small" weight={selected ? 'semibold' : 'normal'} color={selected ? theme.primary : theme.secondary}>
              {tabLabel(tab)}
            </Text>
          </Pressable>
        );
      })}
    </View>
  );

  const body = (
    <View ref={bodyRef} focusable tabIndex={-1 as never} testID={`drafts-sent-${active}`} style={{ flex: 1, outlineStyle: 'none' } as never}>
      {children}
    </View>
  );

  if (small) {
    return (
      <View testID="drafts-sent-frame" style={{ flex: 1, backgroundColor: theme.panel.main }}>
        <View style={{ flexDirection: 'row', alignItems: 'center', justifyContent: 'center', paddingVertical: space(2), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}>
          {tabs}
        </View>
        {body}
        <Pressable
          testID="drafts-sent-back"
          accessibilityRole="button"
          accessibilityLabel={t('drafts.back', 'Back')}
          onPress={() => (router.canGoBack() ? router.back() : router.replace(NOTIFICATIONS_ROUTE as never))}
          style={{ position: 'absolute', left: space(3), bottom: space(4), width: 44, height: 44, borderRadius: 22, alignItems: 'center', justifyContent: 'center', backgroundColor: theme.panel.main, borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle }}
        >
          <Icon name="arrow-left" size="medium" />
        </Pressable>
      </View>
    );
  }
  return (
    <View style={{ flex: 1, padding: space(4), backgroundColor: theme.panel.body }}>
      <View testID="drafts-sent-frame" style={{ flex: 1, borderRadius: px(theme.borderRadius.medium), borderWidth: px(theme.borderWidth.thin), borderColor: theme.border.subtle, backgroundColor: theme.panel.main, overflow: 'hidden' }}>
        <View style={{ paddingHorizontal: space(3), paddingVertical: space(2), borderBottomWidth: px(theme.borderWidth.thin), borderBottomColor: theme.border.subtle }}>{tabs}</View>
        {body}
      </View>
    </View>
  );
}
