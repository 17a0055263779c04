import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import {
  formatTimestamp,
  formatTimestampToDateAndTime,
  formatTimestampToDateLabel,
  formatTimestampToDistance,
  formatTimestampToRelative,
  formatTimestampToShortDateAndTime,
  formatTimestampToTime,
  formatDate,
  getDateFnsLocale,
  type DatetimeCopy,
  type TimestampInput,
} from './dates';

/** The date formatters bound to the current language and its copy. */
export function useDatetimeFormatters() {
  const { t, i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(() => {
    const locale = getDateFnsLocale(language);
    const copy: DatetimeCopy = {
      today: t('dateTime.today', 'Today'),
      yesterday: t('dateTime.yesterday', 'Yesterday'),
      justNow: t('dateTime.justNow', 'Just now'),
      dateAtTime: (date, time) => t('dateTime.dateAtTime', '{{date}} at {{time}}', { date, time }),
    };
    const formatTimestampToDateAndTimeL = (ts: TimestampInput) => formatTimestampToDateAndTime(ts, locale, copy);
    const formatTimestampToTimeL = (ts: TimestampInput) => formatTimestampToTime(ts, locale);
    return {
      locale,
      copy,
      formatTimestamp: (ts: TimestampInput) => formatTimestamp(ts, locale),
      formatTimestampToRelative: (ts: TimestampInput) => formatTimestampToRelative(ts, locale, copy),
      formatTimestampToDateAndTime: formatTimestampToDateAndTimeL,
      formatTimestampToTime: formatTimestampToTimeL,
      formatTimestampToDateLabel: (ts: TimestampInput) => formatTimestampToDateLabel(ts, locale, copy),
      formatTimestampToDistance: (ts: TimestampInput) => formatTimestampToDistance(ts, locale),
      formatTimestampToShortDateAndTime: (ts: TimestampInput) => formatTimestampToShortDateAndTime(ts, locale),
      formatDate: (value: TimestampInput | null | undefined) => formatDate(value, locale),
      formatEditedAt: (ts: TimestampInput, sameDay: boolean) =>
        t('dateTime.editedAt', 'Edited {{dateTime}}', {
          dateTime: sameDay ? formatTimestampToTimeL(ts) : formatTimestampToDateAndTimeL(ts),
        }),
    };
  }, [t, language]);
}
