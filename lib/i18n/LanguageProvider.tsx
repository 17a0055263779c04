import React, { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { FALLBACK_LANGUAGE, FOLLOW_DEVICE, isSupportedLanguage, type LanguagePreference } from './config';
import { i18n } from './i18n';
import { resolveDeviceLocale } from './resolveDeviceLocale';
import { getStoredLanguage, setStoredLanguage } from './storedLanguage';

export interface LanguageContextValue {
  currentLanguage: string;
  preference: string;
  isLoading: boolean;
  setLanguage: (preference: LanguagePreference) => Promise<void>;
}

function resolvePreference(preference: string): string {
  return isSupportedLanguage(preference) ? preference : resolveDeviceLocale();
}

const LanguageContext = createContext<LanguageContextValue>({
  currentLanguage: FALLBACK_LANGUAGE,
  preference: FOLLOW_DEVICE,
  isLoading: false,
  setLanguage: async () => undefined,
});

interface Start {
  preference: string;
  language: string;
  storeFollowDevice: boolean;
}

function resolveStart(): Start {
  const stored = getStoredLanguage();
  if (stored) return { preference: stored, language: resolvePreference(stored), storeFollowDevice: false };
  return { preference: FOLLOW_DEVICE, language: resolveDeviceLocale(), storeFollowDevice: true };
}

export function LanguageProvider({ children }: { children?: ReactNode }) {
  // The preference is resolved once, before the first render of the tree.
  const [start] = useState(resolveStart);
  const [currentLanguage, setCurrentLanguage] = useState<string>(start.language);
  const [preference, setPreference] = useState<string>(start.preference);
  const [isLoading, setIsLoading] = useState(true);

  useEffect(() => {
    if (start.storeFollowDevice) setStoredLanguage(FOLLOW_DEVICE);
    const done = () => setIsLoading(false);
    if (i18n.language !== start.language) i18n.changeLanguage(start.language).then(done, done);
    else void Promise.resolve().then(done);
  }, [start]);

  const setLanguage = useCallback(async (next: LanguagePreference) => {
    setStoredLanguage(next);
    setPreference(next);
    const language = resolvePreference(next);
    setCurrentLanguage(language);
    await i18n.changeLanguage(language);
  }, []);

  const value = useMemo(
    () => ({ currentLanguage, preference, isLoading, setLanguage }),
    [currentLanguage, preference, isLoading, setLanguage],
  );
  return <LanguageContext.Provider value={value}>{children}</LanguageContext.Provider>;
}

export function useLanguage(): LanguageContextValue {
  return useContext(LanguageContext);
}
