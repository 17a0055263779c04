import { FileSigner } from './files';

const link = { workspaceId: 'ws', sessionId: 's1', sequence: 4, name: 'launch plan.md', expiresAt: 10_000 };

describe('signed file links', () => {
  const signer = new FileSigner();
  const token = signer.sign(link);
  const [payload, mac] = token.split('.');
  const other = (fields: Partial<typeof link>) => Buffer.from(JSON.stringify(Object.values({ ...link, ...fields }))).toString('base64url');

  test.each([
    ['the link as signed, before it expires', token, 9_999, link],
    ['the same link once it expired', token, 10_000, undefined],
    ['another file under the same signature', `${other({ name: 'secrets.md' })}.${mac}`, 0, undefined],
    ['a later expiry under the same signature', `${other({ expiresAt: 10 ** 12 })}.${mac}`, 0, undefined],
    ['a cut signature', `${payload}.${mac.slice(2)}`, 0, undefined],
    ['no signature', payload, 0, undefined],
    ['a link of another process', new FileSigner().sign(link), 0, undefined],
  ])('%s', (_name, given, now, expected) => {
    expect(signer.verify(given, now)).toEqual(expected);
  });
});
