import {
  REMOTE_PROMPT_MAX_BYTES,
  RemoteRequestRefusal,
  checkRemotePromptSize,
  evaluateSendAdmission,
  parseRemotePrefix,
  resolveRemoteSend,
  type RemoteCodingPort,
  type SendAdmissionInput,
} from '.';

describe('parseRemotePrefix', () => {
  test.each([
    ['/codex fix the build', { provider: 'codex', prompt: 'fix the build' }],
    ['  /claude\nwrite tests', { provider: 'claude', prompt: 'write tests' }],
    ['/codex   ', { provider: 'codex', prompt: '  ' }],
    ['/codexfoo', null],
    ['/codex', null],
    ['please /codex this', null],
    ['/gemini do it', null],
  ])('%j', (text, expected) => {
    expect(parseRemotePrefix(text)).toEqual(expected);
  });
});

describe('resolveRemoteSend', () => {
  const port = (request = jest.fn(() => ({ machine_id: 'm-1', root: '/src', provider: 'codex' }))): RemoteCodingPort & { request: jest.Mock } => ({
    isAvailable: () => true,
    getRemoteRequest: request,
    request,
  });
  const context = { roomId: 'r-1', editing: false, filePaths: [] };

  test('a prefix with only spaces is refused naming its provider, before the configuration is asked', () => {
    const remote = port();
    expect(resolveRemoteSend('/codex   ', context, remote)).toEqual({ kind: 'refused', message: 'Add a prompt after /codex.' });
    expect(remote.request).not.toHaveBeenCalled();
  });

  test('a prompt gives the configuration’s request', () => {
    const remote = port();
    expect(resolveRemoteSend('/codex  fix it ', context, remote)).toEqual({
      kind: 'remote',
      provider: 'codex',
      prompt: 'fix it',
      remote: { machine_id: 'm-1', root: '/src', provider: 'codex' },
    });
    expect(remote.request).toHaveBeenCalledWith('r-1', { provider: 'codex', prompt: 'fix it', filePaths: [], skillId: undefined });
  });

  test('the configuration’s refusal becomes the refusal text; other errors are not swallowed', () => {
    const refusing = port(
      jest.fn(() => {
        throw new RemoteRequestRefusal('Choose a machine and folder with /devconfig before sending.');
      }),
    );
    expect(resolveRemoteSend('/claude go', context, refusing)).toEqual({ kind: 'refused', message: 'Choose a machine and folder with /devconfig before sending.' });
    const broken = port(
      jest.fn(() => {
        throw new TypeError('bug');
      }),
    );
    expect(() => resolveRemoteSend('/claude go', context, broken)).toThrow('bug');
  });

  test.each([
    ['remote coding is unavailable', { ...context }, { ...port(), isAvailable: () => false }],
    ['the message is being edited', { ...context, editing: true }, port()],
    ['the letters run on', { ...context }, port()],
  ])('no remote send when %s', (name, ctx, remote) => {
    expect(resolveRemoteSend(name === 'the letters run on' ? '/codexfoo' : '/codex go', ctx, remote)).toEqual({ kind: 'none' });
  });

  test('the default port is unavailable until remote coding lands', () => {
    expect(resolveRemoteSend('/codex go', context)).toEqual({ kind: 'none' });
  });

  test('prompts are limited to 16384 bytes of UTF-8', () => {
    expect(() => checkRemotePromptSize('a'.repeat(REMOTE_PROMPT_MAX_BYTES))).not.toThrow();
    expect(() => checkRemotePromptSize('a'.repeat(REMOTE_PROMPT_MAX_BYTES + 1))).toThrow(
      new RemoteRequestRefusal('Remote coding prompts are limited to 16 KiB. Shorten the message before sending.'),
    );
    // 5462 three-byte characters are 16386 bytes, though only 5462 units long.
    expect(() => checkRemotePromptSize('€'.repeat(5462))).toThrow(RemoteRequestRefusal);
  });
});

describe('evaluateSendAdmission', () => {
  const ready: SendAdmissionInput = {
    roomOpen: true,
    text: 'hello',
    attachmentCount: 0,
    remotePrompt: null,
    gatewayConnected: true,
    connectivity: 'online',
    uploadRunning: false,
    uploadFailed: false,
    dictationRunning: false,
    attachmentsBlocked: false,
    editChanged: null,
    disabled: false,
    sendInFlight: false,
  };

  test('a ready composer may send', () => {
    expect(evaluateSendAdmission(ready)).toEqual({ allowed: true });
  });

  test.each<[string, Partial<SendAdmissionInput>, string | null]>([
    ['no room open', { roomOpen: false }, 'no-room'],
    ['blank text without attachments', { text: '  \n ' }, 'empty'],
    ['blank text with an attachment', { text: ' ', attachmentCount: 1 }, null],
    ['a remote prefix without a prompt', { text: '/codex  ', remotePrompt: '  ' }, 'empty-remote-prompt'],
    ['a remote prefix with a prompt', { text: '/codex go', remotePrompt: 'go' }, null],
    ['the gateway is down', { gatewayConnected: false }, 'disconnected'],
    ['a poor connection', { connectivity: 'poor' }, 'offline'],
    ['offline', { connectivity: 'offline' }, 'offline'],
    ['an upload runs', { uploadRunning: true }, 'upload-running'],
    ['an upload failed', { uploadFailed: true }, 'upload-failed'],
    ['dictation runs', { dictationRunning: true }, 'dictation-running'],
    ['restored attachments not checked', { attachmentsBlocked: true }, 'attachments-blocked'],
    ['an edit that changes nothing', { editChanged: false }, 'edit-unchanged'],
    ['an edit that changes something', { editChanged: true }, null],
    ['the composer is disabled', { disabled: true }, 'disabled'],
    ['a send of this scope is running', { sendInFlight: true }, 'send-in-flight'],
  ])('%s', (_, change, reason) => {
    expect(evaluateSendAdmission({ ...ready, ...change })).toEqual(reason ? { allowed: false, reason } : { allowed: true });
  });
});
