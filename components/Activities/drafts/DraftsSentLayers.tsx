import { usePathname } from 'expo-router';
import React, { useState, type ReactNode } from 'react';
import { View } from 'react-native';

import { SentList } from '@/components/Tasks';
import { DRAFTS_ROUTE, DRAFT_ENTRY_SLUG } from '@/lib/routes';

import { activitiesSectionOf } from '../sections';
import { DraftsList } from './DraftsList';
import { DraftsSentFrame, type DraftsSentTab } from './DraftsSentFrame';

// The drafts and sent lists live above the Activities stack: each stays mounted once opened (its scroll position
// and loaded pages kept while the user looks at the other list or a room opened from it), and only the chosen one
// is drawn; the others are out of layout, input and the accessibility tree.

export function draftsSentTabOf(pathname: string): DraftsSentTab | null {
  const section = activitiesSectionOf(pathname);
  return section === 'drafts' || section === 'sent' ? section : null;
}

function Layer({ shown, children }: { shown: boolean; children: ReactNode }) {
  return (
    <View style={{ flex: 1, display: shown ? 'flex' : 'none' }} aria-hidden={!shown}>
      {children}
    </View>
  );
}

export function DraftsSentLayers({ children }: { children?: ReactNode }) {
  const pathname = usePathname();
  const tab = draftsSentTabOf(pathname);
  const [opened, setOpened] = useState<readonly DraftsSentTab[]>([]);
  const [last, setLast] = useState<DraftsSentTab>('drafts');
  const [draftsPath, setDraftsPath] = useState(DRAFTS_ROUTE);
  // Adjusted while rendering: the list appears in the same frame as its route.
  if (tab && !opened.includes(tab)) setOpened([...opened, tab]);
  if (tab && tab !== last) setLast(tab);
  const path = pathname.replace(/\/+$/, '');
  const listPath = path === DRAFT_ENTRY_SLUG ? DRAFT_ENTRY_SLUG : path === DRAFTS_ROUTE ? DRAFTS_ROUTE : null;
  if (listPath && listPath !== draftsPath) setDraftsPath(listPath);
  const shown = tab ?? last;

  return (
    <View style={{ flex: 1 }}>
      <Layer shown={!tab}>{children}</Layer>
      {opened.length > 0 ? (
        <Layer shown={!!tab}>
          <DraftsSentFrame active={shown} frameActive={!!tab}>
            {opened.includes('drafts') ? (
              <Layer shown={shown === 'drafts'}>
                <DraftsList path={draftsPath} />
              </Layer>
            ) : null}
            {opened.includes('sent') ? (
              <Layer shown={shown === 'sent'}>
                <SentList />
              </Layer>
            ) : null}
          </DraftsSentFrame>
        </Layer>
      ) : null}
    </View>
  );
}
