import { createRichAttachmentSession, type ControllerSendResult, type NewMessageEvent } from '@/lib/composer';

import { createRichSubmission, NO_RICH_DRAFT, type RichDraftDispatchPort, type RichSendEnvironment } from './usePrepareSubmission';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));

const ready: RichSendEnvironment = {
  draftScope: 'room:r1',
  richEligible: true,
  gatewayConnected: true,
  plainAttachmentsEmpty: true,
  uploadFailed: false,
  dictationRunning: false,
  editing: false,
  disabled: false,
  threadRootId: null,
  isBroadcast: false,
};

function setup(options: { env?: Partial<RichSendEnvironment>; result?: ControllerSendResult | Error; draft?: Partial<RichDraftDispatchPort> } = {}) {
  let env = { ...ready, ...options.env };
  const session = createRichAttachmentSession('room:r1');
  const sent: NewMessageEvent[] = [];
  const draft = { ...NO_RICH_DRAFT, ...options.draft };
  const clearBroadcast = jest.fn();
  const controller = createRichSubmission({
    getEnvironment: () => env,
    getSession: () => session,
    handleSendMessage: async (request) => {
      sent.push(request);
      if (options.result instanceof Error) throw options.result;
      return options.result ?? { admitted: true };
    },
    draft,
    clearBroadcast,
    generateId: () => '1766800000000-0000-aaaa',
  });
  return { controller, session, sent, clearBroadcast, setEnv: (next: Partial<RichSendEnvironment>) => (env = { ...env, ...next }) };
}

describe('rich send', () => {
  it('sends the editor markdown with the attempt id, the frozen paths and the @ mentions', async () => {
    const { controller, session, sent, clearBroadcast } = setup();
    session.add([{ path: 'Uploads/.attachments/x/a.txt' }]);
    const attempt = controller.prepare();
    expect(attempt).toMatchObject({ draftScope: 'room:r1', attemptId: '1766800000000-0000-aaaa', allowEmpty: true });
    const result = await controller.dispatch(attempt!, ' hi {@}[Ann](u1) {+}[f](f1) ');
    expect(result).toEqual({ status: 'dispatched', disposition: 'reset' });
    expect(sent[0]).toMatchObject({
      type: 'send_message',
      message: 'hi {@}[Ann](u1) {+}[f](f1)',
      originalMessageId: '1766800000000-0000-aaaa',
      filePaths: ['/Uploads/.attachments/x/a.txt'],
      mentions: [{ name: 'Ann', id: 'u1' }],
      enableConnectors: true,
      draftSyncEnabled: false,
    });
    expect(clearBroadcast).toHaveBeenCalled();
    // A reset send clears the session's attachments.
    expect(session.getSnapshot().attachments).toHaveLength(0);
  });

  it('keeps attachments when the send says preserve', async () => {
    const { controller, session } = setup({ result: { admitted: true, composerDisposition: 'preserve' } });
    session.add([{ path: '/a' }]);
    expect(await controller.dispatch(controller.prepare()!, 'x')).toEqual({ status: 'dispatched', disposition: 'preserve' });
    expect(session.getSnapshot().attachments).toHaveLength(1);
    expect(session.getSnapshot().submitting).toBe(false);
  });

  it.each<[string, Partial<RichSendEnvironment>]>([
    ['rich mode not eligible', { richEligible: false }],
    ['another scope', { draftScope: 'room:r2' }],
  ])('prepare is refused: %s', (_name, env) => {
    expect(setup({ env }).controller.prepare()).toBeNull();
  });

  it('prepare is refused while an upload runs', () => {
    const { controller, session } = setup();
    session.beginUpload().reserve([{ name: 'a.png' }], 'Uploads/.attachments/u');
    expect(controller.prepare()).toBeNull();
  });

  it.each<[string, Partial<RichSendEnvironment>]>([
    ['gateway down', { gatewayConnected: false }],
    ['plain attachments left', { plainAttachmentsEmpty: false }],
    ['an upload failed', { uploadFailed: true }],
    ['dictation running', { dictationRunning: true }],
    ['editing', { editing: true }],
    ['disabled', { disabled: true }],
    ['no longer eligible', { richEligible: false }],
    ['scope changed', { draftScope: 'room:r2' }],
  ])('dispatch is refused before any request: %s', async (_name, change) => {
    const { controller, sent, setEnv, session } = setup();
    const attempt = controller.prepare()!;
    setEnv(change);
    expect(await controller.dispatch(attempt, 'x')).toEqual({ status: 'refused', reason: 'unavailable' });
    expect(sent).toHaveLength(0);
    expect(session.getSnapshot().submitting).toBe(false);
  });

  it('a superseded attempt is refused', async () => {
    const { controller } = setup();
    const first = controller.prepare()!;
    controller.abandon(first);
    expect(await controller.dispatch(first, 'x')).toEqual({ status: 'refused', reason: 'unavailable' });
  });

  it('a refused send retires the mark; failing to retire it is indeterminate', async () => {
    const retire = jest.fn(() => true);
    const refused = setup({ result: { admitted: false, reason: 'no-target' }, draft: { retireDispatching: retire } });
    expect(await refused.controller.dispatch(refused.controller.prepare()!, 'x')).toEqual({ status: 'refused', reason: 'unavailable' });
    expect(retire).toHaveBeenCalledWith('1766800000000-0000-aaaa');

    const stuck = setup({ result: { admitted: false, reason: 'no-target' }, draft: { retireDispatching: () => false } });
    expect((await stuck.controller.dispatch(stuck.controller.prepare()!, 'x')).status).toBe('indeterminate');
  });

  it('never throws: a throwing hand-off or mark is indeterminate', async () => {
    const threw = setup({ result: new Error('socket') });
    expect(await threw.controller.dispatch(threw.controller.prepare()!, 'x')).toEqual({ status: 'indeterminate', reason: 'handoff-threw' });

    const restore = jest.fn();
    const marking = setup({ draft: { snapshot: () => 'before', restore, markDispatching: () => { throw new Error('storage'); } } });
    expect((await marking.controller.dispatch(marking.controller.prepare()!, 'x')).status).toBe('indeterminate');
    expect(restore).toHaveBeenCalledWith('before');
    expect(marking.sent).toHaveLength(0);
  });

  it('an unverifiable mark refuses the send', async () => {
    const { controller, sent } = setup({ draft: { markDispatching: () => false } });
    expect(await controller.dispatch(controller.prepare()!, 'x')).toEqual({ status: 'refused', reason: 'unavailable' });
    expect(sent).toHaveLength(0);
  });
});
