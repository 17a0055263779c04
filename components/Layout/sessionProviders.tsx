import React, { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';

// Memory-only state shared by the screens of one signed-in session.

export interface DMRecipient {
  id: string;
  name?: string;
  picture?: string | null;
}

interface DMRecipientsValue {
  selectedUsers: DMRecipient[];
  setSelectedUsers(users: DMRecipient[]): void;
  preserveOnLandingDM: boolean;
  setPreserveOnLandingDM(on: boolean): void;
  getLandingDMRecipients(key: string): DMRecipient[];
  rememberLandingDMRecipients(key: string, users: DMRecipient[]): void;
  clearLandingDMRecipients(key: string): void;
}

const DMRecipientsContext = createContext<DMRecipientsValue | null>(null);
const NO_RECIPIENTS: DMRecipient[] = [];

export function DMRecipientsProvider({ children }: { children?: ReactNode }) {
  const [selectedUsers, setSelectedUsers] = useState<DMRecipient[]>([]);
  const [preserveOnLandingDM, setPreserveOnLandingDM] = useState(false);
  const landing = useRef(new Map<string, DMRecipient[]>());
  const getLandingDMRecipients = useCallback((key: string) => landing.current.get(key) ?? NO_RECIPIENTS, []);
  const rememberLandingDMRecipients = useCallback((key: string, users: DMRecipient[]) => void landing.current.set(key, users), []);
  const clearLandingDMRecipients = useCallback((key: string) => void landing.current.delete(key), []);
  const value = useMemo(
    () => ({ selectedUsers, setSelectedUsers, preserveOnLandingDM, setPreserveOnLandingDM, getLandingDMRecipients, rememberLandingDMRecipients, clearLandingDMRecipients }),
    [clearLandingDMRecipients, getLandingDMRecipients, preserveOnLandingDM, rememberLandingDMRecipients, selectedUsers],
  );
  return <DMRecipientsContext.Provider value={value}>{children}</DMRecipientsContext.Provider>;
}

export function useDMRecipients(): DMRecipientsValue {
  const value = useContext(DMRecipientsContext);
  if (!value) throw new Error('useDMRecipients must be used inside DMRecipientsProvider');
  return value;
}

interface RoomFiltersValue {
  activeFolder: string | null;
  setActiveFolder(folder: string | null): void;
  activeThreadFilter: string | null;
  setActiveThreadFilter(filter: string | null): void;
  activeDMFilter: string | null;
  setActiveDMFilter(filter: string | null): void;
}

const RoomFiltersContext = createContext<RoomFiltersValue | null>(null);

export function RoomFiltersProvider({ children }: { children?: ReactNode }) {
  const [activeFolder, setActiveFolder] = useState<string | null>(null);
  const [activeThreadFilter, setActiveThreadFilter] = useState<string | null>(null);
  const [activeDMFilter, setActiveDMFilter] = useState<string | null>(null);
  const value = useMemo(
    () => ({ activeFolder, setActiveFolder, activeThreadFilter, setActiveThreadFilter, activeDMFilter, setActiveDMFilter }),
    [activeDMFilter, activeFolder, activeThreadFilter],
  );
  return <RoomFiltersContext.Provider value={value}>{children}</RoomFiltersContext.Provider>;
}

export function useRoomFilters(): RoomFiltersValue {
  const value = useContext(RoomFiltersContext);
  if (!value) throw new Error('useRoomFilters must be used inside RoomFiltersProvider');
  return value;
}

export const RIGHT_SIDE_PANEL_WIDTH = { default: 50, min: 25, max: 75 } as const;
const clampWidth = (w: number) => Math.min(RIGHT_SIDE_PANEL_WIDTH.max, Math.max(RIGHT_SIDE_PANEL_WIDTH.min, w));

interface RightSidePanelValue {
  sidebarWidth: number;
  setSidebarWidth(width: number): void;
  setWidthOverride(width: number | null): void;
}

const RightSidePanelContext = createContext<RightSidePanelValue | null>(null);

/** The right panel's width in per cent of the conversation area: the user's, unless a screen overrides it. */
export function RightSidePanelProvider({ children }: { children?: ReactNode }) {
  const [userWidth, setUserWidth] = useState<number>(RIGHT_SIDE_PANEL_WIDTH.default);
  const [override, setOverride] = useState<number | null>(null);
  const setSidebarWidth = useCallback(
    (width: number) => {
      if (override !== null) setOverride(clampWidth(width));
      else setUserWidth(clampWidth(width));
    },
    [override],
  );
  const setWidthOverride = useCallback((width: number | null) => setOverride(width === null ? null : clampWidth(width)), []);
  const value = useMemo(() => ({ sidebarWidth: override ?? userWidth, setSidebarWidth, setWidthOverride }), [override, setSidebarWidth, setWidthOverride, userWidth]);
  return <RightSidePanelContext.Provider value={value}>{children}</RightSidePanelContext.Provider>;
}

export function useRightSidePanel(): RightSidePanelValue {
  const value = useContext(RightSidePanelContext);
  if (!value) throw new Error('useRightSidePanel must be used inside RightSidePanelProvider');
  return value;
}
