export * from './keys';
export {
  getSharedItem,
  setSharedItem,
  removeSharedItem,
  updateSharedItem,
  getSessionItem,
  setSessionItem,
  removeSessionItem,
  getUserKey,
  getUserItem,
  setUserItem,
  removeUserItem,
  updateUserItem,
} from './items';
export {
  createStore,
  createSessionStore,
  createUserStore,
  createCheckedUserStore,
  subscribeUserItem,
  clearSharedStoresOnLogout,
  clearUserStoresOnLogout,
  type Store,
  type CheckedUserStore,
  type StoreListener,
} from './stores';
export * from './named';
export { localText, sessionText, textAreaOf, type TextArea } from './text';
export { setSessionStorageForTests } from './items';
export { backend } from './backend';
export { useStoreValue } from './useStoreValue';
