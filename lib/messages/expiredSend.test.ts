import { cacheExpiredSendError, type ExpiredSendMessageStore, type LocalMessage } from './expiredSend';
import { CORVESSA_USER_MESSAGE_FIELDS } from './ids';
import { SEND_REQUEST_EXPIRED_MESSAGE } from './sendExpiry';
import { addLocalMessageId, getMessage, getOrCreateEphemeralIds, setMessage } from './store';

function memoryStore(messages: LocalMessage[], localIds: Record<string, string[]>) {
  const byId = new Map(messages.map((m) => [m.id, m]));
  const ids = new Map(Object.entries(localIds));
  const store: ExpiredSendMessageStore = {
    getMessage: (_storeId, id) => byId.get(id),
    getLocalMessageIds: (key) => ids.get(key),
    setMessage: (_storeId, message) => void byId.set(message.id, message),
    setLocalMessageIds: (key, list) => void ids.set(key, list),
  };
  return { store, byId, ids };
}

const expired = (originalMessageId: unknown) => ({ type: 'error', code: 'send_request_expired', message: SEND_REQUEST_EXPIRED_MESSAGE, originalMessageId });

test('an expired local send gets one error line after it, in every thread list that holds it', () => {
  const { store, byId, ids } = memoryStore(
    [{ id: 'm2', isEphemeral: true, threadRootId: 'root-1' }],
    { 'r1:root': ['m1', 'm2', 'm3'], 'r1:root-1': ['m2'] },
  );
  cacheExpiredSendError('channel:r1::chat', expired('m2'), store);
  cacheExpiredSendError('channel:r1::chat', expired('m2'), store);
  expect(ids.get('r1:root')).toEqual(['m1', 'm2', 'm2_error', 'm3']);
  expect(ids.get('r1:root-1')).toEqual(['m2', 'm2_error']);
  expect(byId.get('m2_error')).toMatchObject({
    role: 'system',
    category: 'error',
    content: [{ type: 'text', text: SEND_REQUEST_EXPIRED_MESSAGE, streamIndex: 0 }],
    triggeringMessageId: 'm2',
    threadRootId: 'root-1',
    isEphemeral: true,
    isDeleted: false,
  });
});

test.each([
  ['a confirmed message', 'channel:r1::chat', expired('m1'), [{ id: 'm1', isEphemeral: false }]],
  ['a message in no local list', 'channel:r1::chat', expired('m9'), [{ id: 'm9', isEphemeral: true }]],
  ['another stream kind', 'share:s1::chat', expired('m2'), [{ id: 'm2', isEphemeral: true }]],
  ['another error code', 'channel:r1::chat', { ...expired('m2'), code: 'forbidden' }, [{ id: 'm2', isEphemeral: true }]],
  ['no original id', 'channel:r1::chat', expired(undefined), [{ id: 'm2', isEphemeral: true }]],
])('nothing is written for %s', (_what, key, data, messages) => {
  const { store, ids } = memoryStore(messages as LocalMessage[], { 'r1:root': ['m1', 'm2'] });
  cacheExpiredSendError(key, data, store);
  expect(ids.get('r1:root')).toEqual(['m1', 'm2']);
});

test('without a store of its own, the error line goes into the message store under the agent as author', () => {
  const room = 'room-expired';
  setMessage(room, { id: 'local-2', role: 'user', content: [], timestamp: '2024-07-01T10:00:00Z', isEphemeral: true });
  addLocalMessageId(room, null, 'local-3');
  addLocalMessageId(room, null, 'local-2');
  cacheExpiredSendError(`channel:${room}::chat`, expired('local-2'));
  expect(getOrCreateEphemeralIds(room).localMessageIds).toEqual(['local-2', 'local-2_error', 'local-3']);
  expect(getMessage(room, 'local-2_error')).toMatchObject({ category: 'error', ...CORVESSA_USER_MESSAGE_FIELDS });
  expect(getMessage(room, 'local-2_error')!.timestamp).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}\+00:00$/);
});
