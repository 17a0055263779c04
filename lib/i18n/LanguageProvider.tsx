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

export function LanguageProvider({ children }: { children?: ReactNode }) {
  const [currentLanguage, setCurrentLanguage] = useState<string>(() => i18n.language || FALLBACK_LANGUAGE);
  const [preference, setPreference] = useState<string>(FOLLOW_DEVICE);
  const [isLoading, setIsLoading] = useState(true);

  useEffect(() => {
    const stored = getStoredLanguage();
    let language: string;
    if (stored) {
      setPreference(stored);
      language = resolvePreference(stored);
    } else {
      setStoredLanguage(FOLLOW_DEVICE);
      language = resolveDeviceLocale();
    }
    setCurrentLanguage(language);
    if (i18n.language !== language) void i18n.changeLanguage(language);
    setIsLoading(false);
  }, []);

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
