// This language's tables, one per namespace, and its date locale.
export { es as dateLocale } from 'date-fns/locale/es';

export default {
  translation: require('./translation.json'),
  chats: require('./chats.json'),
  fileSystem: require('./fileSystem.json'),
  profile: require('./profile.json'),
  rooms: require('./rooms.json'),
  search: require('./search.json'),
  settings: require('./settings.json'),
  notifications: require('./notifications.json'),
};
