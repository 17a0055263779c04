import { cacheExpiredSendError, type ExpiredSendMessageStore, type LocalMessage } from './expiredSend';
import { SEND_REQUEST_EXPIRED_MESSAGE } from './sendExpiry';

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
