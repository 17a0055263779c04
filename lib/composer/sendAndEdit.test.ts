import { FetchError } from '@/lib/api';
import { EMessageRole, EMessageType, type ContentItem, type Message } from '@/lib/messages';

import { setComposerNotifier, type ComposerToast } from './notify';
import { runPlainSend, isSendInFlight, type ControllerSendResult, type PlainSendDeps, type PlainSendInput } from './plainSend';
import { setRemoteCodingPort } from './remote';
import { editedContentOf, existingAttachmentsOf, writeMessageEdit, type EditWriterDeps } from './editWriter';
import type { NewMessageEvent } from './sendRequest';

let toasts: ComposerToast[];
let alerts: [string, string][];
beforeEach(() => {
  toasts = [];
  alerts = [];
  setComposerNotifier({ toast: (toast) => toasts.push(toast), alert: (title, message) => alerts.push([title, message]) });
});
afterEach(() => {
  setRemoteCodingPort(null);
  jest.restoreAllMocks();
});
afterAll(() => setComposerNotifier(null));

const message = (over: Partial<Message> = {}): Message => ({
  id: 'm-1',
  role: EMessageRole.User,
  type: EMessageType.Text,
  timestamp: '2026-01-01T00:00:00.000000Z',
  editedAt: null,
  content: [
    { type: EMessageType.Text, text: 'old text', streamIndex: 0 },
    { type: EMessageType.File, storagePath: 'Uploads/a.txt', attachmentId: 'Uploads/a.txt', fileName: 'a.txt' },
  ],
  ...over,
});

function setup(result: ControllerSendResult | (() => ControllerSendResult | Promise<ControllerSendResult>) = { admitted: true, composerDisposition: 'reset' }) {
  const sent: NewMessageEvent[] = [];
  const deps: PlainSendDeps & { resetComposer: jest.Mock; clearSkill: jest.Mock; afterSend: jest.Mock; checkNewUserMentions: jest.Mock } = {
    handleSendMessage: jest.fn((request: NewMessageEvent) => {
      sent.push(request);
      return typeof result === 'function' ? result() : result;
    }),
    resetComposer: jest.fn(),
    clearSkill: jest.fn(),
    afterSend: jest.fn(),
    checkNewUserMentions: jest.fn(),
    generateId: () => 'id-1',
  };
  const input: PlainSendInput = { draftScope: 'room:1', roomId: 'r-1', storeId: 'r-1', text: '  hi {@}[Priya](u-1)  ', attachments: new Map() };
  return { deps, input, sent };
}

describe('plain send', () => {
  test('an admitted send carries the trimmed text and mentions, then resets the composer and runs the after-send effects', async () => {
    const { deps, input, sent } = setup();
    const attachments = new Map([['/Uploads/x/a.txt', { path: '/Uploads/x/a.txt', fileName: 'a.txt', kind: 'file' as const }]]);
    await expect(runPlainSend({ ...input, attachments }, deps)).resolves.toEqual({ admitted: true, composerDisposition: 'reset' });
    expect(sent).toEqual([
      expect.objectContaining({ type: 'send_message', message: 'hi {@}[Priya](u-1)', originalMessageId: 'id-1', filePaths: ['/Uploads/x/a.txt'], mentions: [{ name: 'Priya', id: 'u-1' }], enableConnectors: true }),
    ]);
    expect(deps.checkNewUserMentions).toHaveBeenCalledWith([{ name: 'Priya', id: 'u-1' }]);
    expect(deps.resetComposer).toHaveBeenCalledTimes(1);
    expect(deps.clearSkill).toHaveBeenCalledTimes(1);
    expect(deps.afterSend).toHaveBeenCalledWith({ admitted: true, composerDisposition: 'reset' });
  });

  test('"preserve" from the controller or the draft keeps the composer', async () => {
    for (const [controller, draft] of [
      ['preserve', 'reset'],
      ['reset', 'preserve'],
    ] as const) {
      const { deps, input } = setup({ admitted: true, composerDisposition: controller });
      deps.draft = { prepareDraftSend: () => ({ draftSyncEnabled: true, draftRevision: 4 }), resumeDraftSync: jest.fn(), settleDraftSend: () => draft };
      await expect(runPlainSend(input, deps)).resolves.toEqual({ admitted: true, composerDisposition: 'preserve' });
      expect(deps.resetComposer).not.toHaveBeenCalled();
      expect(deps.clearSkill).not.toHaveBeenCalled();
    }
  });

  test('the draft’s sync state travels with the send, and a refused send resumes the draft', async () => {
    const { deps, input, sent } = setup({ admitted: false, reason: 'no-target' });
    const draft = { prepareDraftSend: () => ({ draftSyncEnabled: true, draftRevision: 9 }), resumeDraftSync: jest.fn(), settleDraftSend: jest.fn() };
    deps.draft = draft;
    await expect(runPlainSend(input, deps)).resolves.toEqual({ admitted: false, reason: 'no-target' });
    expect(sent[0]).toMatchObject({ draftSyncEnabled: true, draftRevision: 9 });
    expect(draft.resumeDraftSync).toHaveBeenCalledTimes(1);
    expect(draft.settleDraftSend).not.toHaveBeenCalled();
    expect(alerts).toEqual([['Error', 'Failed to send message']]);
  });

  test.each(['stale-generation', 'invalid-remote-request'])('a send not admitted as "%s" shows no alert', async (reason) => {
    const { deps, input } = setup({ admitted: false, reason });
    await runPlainSend(input, deps);
    expect(alerts).toEqual([]);
  });

  test('a controller that throws: the draft resumes, the error is logged and the alert shown', async () => {
    const error = new Error('socket gone');
    const { deps, input } = setup(() => {
      throw error;
    });
    const draft = { prepareDraftSend: () => ({ draftSyncEnabled: false, draftRevision: null }), resumeDraftSync: jest.fn(), settleDraftSend: jest.fn() };
    deps.draft = draft;
    const log = jest.spyOn(console, 'error').mockImplementation(() => {});
    await expect(runPlainSend(input, deps)).resolves.toEqual({ admitted: false, reason: 'error' });
    expect(draft.resumeDraftSync).toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith('Failed to send message:', error);
    expect(alerts).toEqual([['Error', 'Failed to send message']]);
  });

  test('a draft that cannot settle keeps the text of an admitted send', async () => {
    const { deps, input } = setup();
    deps.draft = { prepareDraftSend: () => ({ draftSyncEnabled: false, draftRevision: null }), resumeDraftSync: jest.fn(), settleDraftSend: () => Promise.reject(new Error('storage')) };
    jest.spyOn(console, 'error').mockImplementation(() => {});
    await expect(runPlainSend(input, deps)).resolves.toEqual({ admitted: true, composerDisposition: 'preserve' });
    expect(deps.resetComposer).not.toHaveBeenCalled();
    expect(alerts).toEqual([]);
  });

  test('a failing after-send effect is logged, the send still counts', async () => {
    const { deps, input } = setup();
    deps.afterSend.mockRejectedValue(new Error('nav'));
    const log = jest.spyOn(console, 'error').mockImplementation(() => {});
    await expect(runPlainSend(input, deps)).resolves.toMatchObject({ admitted: true });
    expect(log).toHaveBeenCalledWith('Post-send effects failed:', expect.any(Error));
  });

  test('one send at a time per draft scope; other scopes are not held up', async () => {
    let release!: (r: ControllerSendResult) => void;
    const { deps, input } = setup(() => new Promise((resolve) => (release = resolve)));
    const first = runPlainSend(input, deps);
    expect(isSendInFlight('room:1')).toBe(true);
    await expect(runPlainSend(input, deps)).resolves.toEqual({ admitted: false, reason: 'busy' });
    const other = setup();
    await expect(runPlainSend({ ...other.input, draftScope: 'room:2' }, other.deps)).resolves.toMatchObject({ admitted: true });
    await Promise.resolve();
    release({ admitted: true, composerDisposition: 'reset' });
    await first;
    expect(isSendInFlight('room:1')).toBe(false);
  });

  test('a remote prefix without a prompt is refused with the "Remote coding" toast and never sent', async () => {
    setRemoteCodingPort({ isAvailable: () => true, getRemoteRequest: () => ({ machine_id: 'm', root: '/r', provider: 'codex' }) });
    const { deps, input, sent } = setup();
    await expect(runPlainSend({ ...input, text: '/codex   ' }, deps)).resolves.toEqual({ admitted: false, reason: 'invalid-remote-request' });
    expect(sent).toEqual([]);
    expect(toasts).toEqual([{ type: 'error', title: 'Remote coding', message: 'Add a prompt after /codex.' }]);
    expect(alerts).toEqual([]);
  });

  test('a remote send carries the prompt and the request', async () => {
    setRemoteCodingPort({ isAvailable: () => true, getRemoteRequest: () => ({ machine_id: 'm', root: '/r', provider: 'claude' }) });
    const { deps, input, sent } = setup();
    await runPlainSend({ ...input, text: ' /claude  add tests ' }, deps);
    expect(sent[0]).toMatchObject({ message: 'add tests', remote: { machine_id: 'm', root: '/r', provider: 'claude' } });
  });

  test('editing calls the edit writer with the trimmed text and attachments, ends editing and clears', async () => {
    const { deps, input, sent } = setup();
    const writeEdit = jest.fn(() => Promise.resolve(true));
    const endEditing = jest.fn();
    const editing = message();
    await expect(runPlainSend({ ...input, text: ' new ', editingMessage: editing }, { ...deps, writeEdit, endEditing })).resolves.toMatchObject({ admitted: true });
    expect(writeEdit).toHaveBeenCalledWith({ roomId: 'r-1', storeId: 'r-1', message: editing, text: 'new', attachments: input.attachments });
    expect(endEditing).toHaveBeenCalled();
    expect(deps.resetComposer).toHaveBeenCalled();
    expect(sent).toEqual([]);
  });
});

describe('edit writer', () => {
  function editDeps(patch: EditWriterDeps['patch']) {
    const store = new Map<string, Message>([['m-1', message()]]);
    const deps: EditWriterDeps = {
      patch: jest.fn(patch),
      apply: (_s, id, content, editedAt) => store.set(id, { ...store.get(id)!, content, editedAt }),
      read: (_s, id) => store.get(id),
      now: () => Date.UTC(2026, 0, 2),
    };
    return { deps, store };
  }

  test('the stored message changes at once; the PATCH names new and kept attachments', async () => {
    let finish!: () => void;
    const { deps, store } = editDeps(() => new Promise<void>((resolve) => (finish = resolve)));
    const kept = existingAttachmentsOf(message());
    const attachments = new Map([...kept, ['/Uploads/n/b.txt', { path: '/Uploads/n/b.txt', fileName: 'b.txt', kind: 'file' as const }]]);
    const done = writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'new text', attachments }, deps);
    expect(store.get('m-1')).toMatchObject({
      editedAt: '2026-01-02T00:00:00.000Z',
      content: [
        { type: 'text', text: 'new text' },
        { type: 'file', attachmentId: '/Uploads/a.txt', storagePath: '/Uploads/a.txt', fileName: 'a.txt', mimeType: 'application/octet-stream' },
        { type: 'file', attachmentId: '/Uploads/n/b.txt', storagePath: '/Uploads/n/b.txt', fileName: 'b.txt', mimeType: 'application/octet-stream' },
      ],
    });
    expect(deps.patch).toHaveBeenCalledWith('r-1', 'm-1', { messageText: 'new text', filePaths: ['/Uploads/n/b.txt'], existingAttachments: [message().content[1]] });
    finish();
    await expect(done).resolves.toBe(true);
    expect(toasts).toEqual([]);
  });

  test('without an attachments map only the first text block changes and no attachment lists are sent', async () => {
    const { deps, store } = editDeps(() => Promise.resolve());
    await writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'changed' }, deps);
    expect(store.get('m-1')!.content).toEqual([{ type: 'text', text: 'changed', streamIndex: 0 }, message().content[1]]);
    expect(deps.patch).toHaveBeenCalledWith('r-1', 'm-1', { messageText: 'changed' });
  });

  test.each([
    ['the service’s reason', new FetchError('Forbidden', { statusCode: 403, body: { error: 'Too late to edit <b>this</b>' } }), 'Too late to edit <b>this</b>'],
    ['"Please try again later" without one', new FetchError('down', { statusCode: 503 }), 'Please try again later'],
  ])('a refusal restores the old content with %s', async (_, error, text) => {
    const { deps, store } = editDeps(() => Promise.reject(error));
    await expect(writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'new' }, deps)).resolves.toBe(false);
    expect(store.get('m-1')).toMatchObject({ content: message().content, editedAt: null });
    expect(toasts).toEqual([{ type: 'error', title: 'Failed to edit message', message: text }]);
  });

  test('a failed older edit does not undo a newer one', async () => {
    const rejects: ((e: Error) => void)[] = [];
    const { deps, store } = editDeps(() => new Promise<void>((_, reject) => rejects.push(reject)));
    const first = writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'first' }, deps);
    deps.patch = jest.fn(() => Promise.resolve());
    await writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'second' }, deps);
    rejects[0](new Error('late failure'));
    await first;
    expect((store.get('m-1')!.content[0] as ContentItem).text).toBe('second');
    expect(toasts.map((t) => t.title)).toEqual(['Failed to edit message']);
  });

  test('when the newest edit fails after an older one failed, the accepted content comes back', async () => {
    const rejects: ((e: Error) => void)[] = [];
    const { deps, store } = editDeps(() => new Promise<void>((_, reject) => rejects.push(reject)));
    const first = writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'first' }, deps);
    const second = writeMessageEdit({ roomId: 'r-1', storeId: 's', message: message(), text: 'second' }, deps);
    rejects[0](new Error('no'));
    await first;
    expect((store.get('m-1')!.content[0] as ContentItem).text).toBe('second');
    rejects[1](new Error('no'));
    await second;
    expect(store.get('m-1')).toMatchObject({ content: message().content, editedAt: null });
  });

  test('an edit’s attachments come from its media and file items', () => {
    const withMedia = message({ content: [...message().content, { type: EMessageType.Media, storagePath: 'img/p.png', fileName: 'p.png' }] });
    expect([...existingAttachmentsOf(withMedia).keys()]).toEqual(['/Uploads/a.txt', '/img/p.png']);
    expect(editedContentOf(message(), 'x', new Map())).toEqual([{ type: 'text', text: 'x', streamIndex: 0 }]);
  });
});
