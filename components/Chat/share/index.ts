export { ShareDialog, type ShareDialogProps } from './ShareDialog';
export { PeoplePicker, PEOPLE_SEARCH_DEBOUNCE_MS, type PeoplePickerProps } from './PeoplePicker';
export { BULK_ADD_MAX, extractEmailAddresses, isEmailAddress, parseEmailList } from './emailList';
export { pickedFromAddress, pickedFromCandidate, type PeopleCandidate, type PickedPerson } from './types';
