import React from 'react';
import { act, render, screen, waitFor } from '@testing-library/react';
import { Text } from 'react-native';
import { setUserItem, LANGUAGE } from '@/lib/storage';
import { allTables } from './allTables';
import {
  buildResources,
  formatDate,
  formatTimestamp,
  formatTimestampToDateAndTime,
  formatTimestampToDateLabel,
  formatTimestampToRelative,
  formatTimestampToShortDateAndTime,
  generateTimestamp,
  getDateFnsLocale,
  i18n,
  i18nInitPromise,
  LanguageProvider,
  namespaces,
  pickSupportedLanguage,
  resolveDeviceLocale,
  setDeviceLocaleSource,
  supportedLanguages,
  t,
  useLanguage,
  useDatetimeFormatters,
} from './index';
import { loadLanguageResources } from './resources';

afterEach(() => setDeviceLocaleSource(null));

describe('resolveDeviceLocale', () => {
  it.each([
    ['zh-HK', 'zh', 'zh-TW'],
    ['zh-SG', 'zh', 'zh-CN'],
    ['zh-Hant-HK', 'zh', 'zh-TW'],
    ['zh-Hans-HK', 'zh', 'zh-CN'],
    ['zh-TW', 'zh', 'zh-TW'],
    ['zh', 'zh', 'zh-CN'],
    ['pt-BR', 'pt', 'en'],
    ['de-AT', 'de', 'de'],
    ['fr-CA', 'fr', 'fr'],
    ['ja-JP', 'ja', 'ja'],
    ['en-GB', 'en', 'en'],
  ])('%s (code %s) gives %s', (languageTag, languageCode, expected) => {
    setDeviceLocaleSource(() => [{ languageTag, languageCode }]);
    expect(resolveDeviceLocale()).toBe(expected);
  });

  it('falls back to English without locales or on an error', () => {
    setDeviceLocaleSource(() => []);
    expect(resolveDeviceLocale()).toBe('en');
    setDeviceLocaleSource(() => {
      throw new Error('no module');
    });
    expect(resolveDeviceLocale()).toBe('en');
    expect(pickSupportedLanguage({ languageTag: 'xx-YY', languageCode: null })).toBe('en');
  });
});

describe('translation', () => {
  beforeAll(() => i18nInitPromise);
  afterEach(() => act(() => void i18n.changeLanguage('en')));

  it('is set up with the seven languages, 21 namespaces and "translation" as default', () => {
    expect(i18n.options.supportedLngs).toEqual(expect.arrayContaining([...supportedLanguages]));
    expect(namespaces).toHaveLength(21);
    expect(i18n.options.defaultNS).toBe('translation');
    expect(i18n.options.interpolation?.escapeValue).toBe(false);
    expect(Object.keys(buildResources(allTables))).toEqual([...supportedLanguages]);
  });

  it('a key missing in German shows the English table text, else the call-site default', async () => {
    i18n.addResourceBundle('en', 'translation', { test: { onlyEnglish: 'error' } }, true);
    await i18n.changeLanguage('de');
    expect(t('dateTime.today', 'Today')).toBe('Heute');
    // Not in the German table: the English table's text.
    expect(t('test.onlyEnglish', 'fallback')).toBe('error');
    // In no table: the default passed at the call site.
    expect(t('nowhere.toBeFound', 'Shown in English')).toBe('Shown in English');
    expect(t('rooms:nothingHere', 'Other namespace')).toBe('Other namespace');
  });

  it('inserts values without HTML escaping and picks plural forms', () => {
    i18n.addResourceBundle('en', 'translation', { test: { everyDays_one: 'Every day', everyDays_other: 'Every {{count}} days' } }, true);
    i18n.addResourceBundle('fr', 'translation', { test: { n_one: 'un', n_many: 'beaucoup', n_other: 'autres' } }, true);
    expect(t('dateTime.dateAtTime', '', { date: '<b>Mon</b>', time: '9:00' })).toBe('<b>Mon</b> at 9:00');
    expect(t('test.everyDays', '', { count: 1 })).toBe('Every day');
    expect(t('test.everyDays', '', { count: 3 })).toBe('Every 3 days');
    expect(i18n.getFixedT('fr')('test.n', { count: 1000000 })).toBe('beaucoup');
  });

  it('the drives section is English in every other language', () => {
    const resources = buildResources({
      en: { translation: { drives: { title: 'Drives' }, x: 'X' } },
      de: { translation: { drives: { title: 'Laufwerke' }, x: 'Y' } },
      es: {}, fr: {}, ja: {}, 'zh-CN': {}, 'zh-TW': {},
    });
    expect((resources.de.translation as Record<string, unknown>).drives).toEqual({ title: 'Drives' });
    expect((resources.de.translation as Record<string, unknown>).x).toBe('Y');
    expect(Object.keys(resources.ja)).toHaveLength(21);
  });
});

describe('date formatters', () => {
  const now = new Date(2026, 5, 18, 15, 30, 0); // Thursday
  const at = (d: Date) => d.toISOString();

  it.each([
    ['30 seconds ago', new Date(2026, 5, 18, 15, 29, 30), 'Just now'],
    ['this morning', new Date(2026, 5, 18, 9, 5), '9:05 AM'],
    ['three days ago, this week', new Date(2026, 5, 15, 10, 0), 'Monday'],
    ['earlier this year', new Date(2026, 0, 2, 10, 0), 'Jan 2nd'],
    ['an older year', new Date(2024, 0, 2, 10, 0), 'Jan 2nd, 2024'],
  ])('relative: %s', (_n, date, expected) => {
    expect(formatTimestampToRelative(at(date), undefined, undefined, now)).toBe(expected);
  });

  it.each([
    [new Date(2026, 5, 18, 8, 0), 'Today'],
    [new Date(2026, 5, 17, 8, 0), 'Yesterday'],
    [new Date(2026, 5, 15, 8, 0), 'Monday, June 15th'],
    [new Date(2025, 11, 30, 8, 0), 'December 30th, 2025'],
  ])('date label of %s is %s', (date, expected) => {
    expect(formatTimestampToDateLabel(at(date), undefined, undefined, now)).toBe(expected);
  });

  it.each([
    [new Date(2026, 5, 18, 9, 5), 'Today at 9:05 AM'],
    [new Date(2026, 5, 15, 10, 0), 'Monday at 10:00 AM'],
    [new Date(2026, 1, 3, 10, 0), 'Feb 3rd at 10:00 AM'],
    [new Date(2024, 0, 2, 22, 30), 'Jan 2nd, 2024 at 10:30 PM'],
  ])('date and time of %s is %s', (date, expected) => {
    expect(formatTimestampToDateAndTime(at(date), undefined, undefined, now)).toBe(expected);
  });

  it('formatTimestamp of an older year uses month and year', () => {
    expect(formatTimestamp(at(new Date(2023, 2, 9)), undefined, now)).toBe('Mar 2023');
    expect(formatTimestampToShortDateAndTime(at(new Date(2023, 2, 9, 14, 5)))).toBe('Mar 9, 2:05 PM');
  });

  it('failures log and give the input back; an invalid date formats as ""', () => {
    const spy = jest.spyOn(console, 'error').mockImplementation(() => undefined);
    expect(formatTimestamp('not a date')).toBe('not a date');
    expect(spy).toHaveBeenCalled();
    spy.mockRestore();
    expect(formatDate(new Date('nope'))).toBe('');
  });

  it('generateTimestamp ends in +00:00 and locales fall back to US English until their language is loaded', async () => {
    expect(generateTimestamp()).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+00:00$/);
    expect(getDateFnsLocale('pt').code).toBe('en-US');
    await loadLanguageResources('zh-TW');
    expect(getDateFnsLocale('zh-TW').code).toBe('zh-TW');
  });
});

describe('LanguageProvider', () => {
  beforeAll(() => i18nInitPromise);
  beforeEach(() => {
    localStorage.clear();
    localStorage.setItem('currentUser', JSON.stringify({ id: 'u1' }));
  });
  afterEach(() => act(() => void i18n.changeLanguage('en')));

  function Probe() {
    const { currentLanguage, preference, isLoading, setLanguage } = useLanguage();
    const { formatTimestampToRelative: rel } = useDatetimeFormatters();
    return (
      <>
        <Text>{`${currentLanguage}|${preference}|${isLoading ? 'loading' : 'ready'}`}</Text>
        <Text>{rel(new Date(Date.now() - 30000).toISOString())}</Text>
        <Text onPress={() => void setLanguage('fr')}>pick</Text>
      </>
    );
  }

  it('stores "follow-device" when nothing is stored and uses the device language', async () => {
    setDeviceLocaleSource(() => [{ languageTag: 'de-AT', languageCode: 'de' }]);
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    await waitFor(() => expect(screen.getByText('de|follow-device|ready')).toBeTruthy());
    expect(localStorage.getItem('u1:language')).toBe('"follow-device"');
    expect(screen.getByText('Gerade eben')).toBeTruthy();
  });

  it('a stored code wins over the device, and setLanguage stores and switches', async () => {
    setDeviceLocaleSource(() => [{ languageTag: 'ja-JP', languageCode: 'ja' }]);
    setUserItem(LANGUAGE, 'es');
    render(
      <LanguageProvider>
        <Probe />
      </LanguageProvider>,
    );
    await waitFor(() => expect(screen.getByText('es|es|ready')).toBeTruthy());
    await act(async () => {
      screen.getByText('pick').click();
    });
    await waitFor(() => expect(screen.getByText('fr|fr|ready')).toBeTruthy());
    expect(localStorage.getItem('u1:language')).toBe('"fr"');
    expect(i18n.language).toBe('fr');
  });
});
