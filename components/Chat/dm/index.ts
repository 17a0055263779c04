export { RecipientField, type RecipientFieldProps } from './RecipientField';
export { findCachedDm, useOpenOrCreateDM, type OpenOrCreateDMOptions } from './useOpenOrCreateDM';
export { dmCanonicalName, dmRoomHref, returnsToActivityList, uniqueUserIds } from './dmRoute';
export {
  MAX_DM_RECIPIENTS,
  PENDING_RECIPIENT_PREFIX,
  clearDmRecipients,
  dmUserIdsOf,
  getDmRecipients,
  isPendingRecipient,
  pendingRecipient,
  setDmRecipients,
  useDmRecipients,
  type DmRecipient,
} from './recipients';
export { EMAIL_PATTERN, isEmailAddress, searchPeople, usePeopleSearch, type PersonResult } from './peopleSearch';
export { useOpenNewDM } from './useOpenNewDM';
