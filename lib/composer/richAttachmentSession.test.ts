import { createRichAttachmentSession } from './richAttachmentSession';

const file = (name: string) => ({ name, type: 'text/plain' });

describe('createRichAttachmentSession', () => {
  test('add keys by path with a leading "/", skips paths already present and refuses past the limit', () => {
    const session = createRichAttachmentSession('room:1', { limit: 2 });
    const first = session.add([{ path: 'docs/a.txt' }, { path: '/docs/a.txt' }, { path: 'b.txt' }, { path: 'c.txt' }]);
    expect(first.added.map((a) => a.path)).toEqual(['/docs/a.txt', '/b.txt']);
    expect(first.rejected).toEqual([{ path: 'c.txt' }]);
    expect(session.getSnapshot().attachments.map((a) => [a.path, a.fileName])).toEqual([
      ['/docs/a.txt', 'a.txt'],
      ['/b.txt', 'b.txt'],
    ]);
  });

  test('the 1001st attachment is refused', () => {
    const session = createRichAttachmentSession('room:1');
    session.add(Array.from({ length: 1000 }, (_, i) => ({ path: `f${i}` })));
    expect(session.add([{ path: 'one-more' }]).rejected).toEqual([{ path: 'one-more' }]);
    expect(session.getSnapshot().attachments).toHaveLength(1000);
  });

  test('an upload reserves files until the limit, succeeds for the stored ones and turns the rest into errors', () => {
    const session = createRichAttachmentSession('room:1', { limit: 3 });
    session.add([{ path: 'kept.txt' }]);
    const upload = session.beginUpload();
    expect(session.getSnapshot().pendingUploads).toBe(1);
    const { accepted, rejected } = upload.reserve([file('a.txt'), file('b.txt'), file('c.txt')], 'Uploads/.attachments/u1');
    expect(accepted.map((f) => f.name)).toEqual(['a.txt', 'b.txt']);
    expect(rejected.map((f) => f.name)).toEqual(['c.txt']);
    expect(session.getSnapshot().attachments.map((a) => a.status)).toEqual([undefined, 'uploading', 'uploading']);
    expect(session.beginSubmission()).toBeNull();
    upload.succeed([{ path: 'Uploads/.attachments/u1/a.txt' }]);
    upload.finish();
    expect(session.getSnapshot().attachments.map((a) => [a.path, a.status])).toEqual([
      ['/kept.txt', undefined],
      ['/Uploads/.attachments/u1/a.txt', 'uploaded'],
      ['/Uploads/.attachments/u1/b.txt', 'error'],
    ]);
    expect(session.getSnapshot().pendingUploads).toBe(0);
    // A failed file blocks a submission until it is removed.
    expect(session.beginSubmission()).toBeNull();
    session.remove('/Uploads/.attachments/u1/b.txt');
    expect(session.beginSubmission()?.paths).toEqual(['/kept.txt', '/Uploads/.attachments/u1/a.txt']);
  });

  test('fail marks what is still uploading; a settled handle changes nothing more', () => {
    const session = createRichAttachmentSession('room:1');
    const upload = session.beginUpload();
    upload.reserve([file('a.txt')], 'f');
    upload.fail();
    upload.succeed([{ path: 'f/a.txt' }]);
    expect(session.getSnapshot().attachments[0].status).toBe('error');
  });

  test('a submission freezes the paths: adds are refused until it finishes; a reset finish clears', () => {
    const session = createRichAttachmentSession('room:1');
    session.add([{ path: 'a.txt' }]);
    const submission = session.beginSubmission()!;
    const snapshot = session.getSnapshot();
    expect(snapshot).toMatchObject({ submitting: true, frozenPaths: ['/a.txt'] });
    expect(Object.isFrozen(snapshot) && Object.isFrozen(snapshot.attachments) && Object.isFrozen(snapshot.frozenPaths)).toBe(true);
    expect(session.add([{ path: 'b.txt' }]).rejected).toEqual([{ path: 'b.txt' }]);
    expect(session.beginSubmission()).toBeNull();
    submission.finish(false);
    expect(session.getSnapshot()).toMatchObject({ submitting: false, frozenPaths: null });
    expect(session.getSnapshot().attachments).toHaveLength(1);
    session.beginSubmission()!.finish(true);
    expect(session.getSnapshot().attachments).toEqual([]);
  });

  test('snapshots are new objects only on change, and listeners hear every change until dispose', () => {
    const session = createRichAttachmentSession('room:1');
    const listener = jest.fn();
    session.subscribe(listener);
    const before = session.getSnapshot();
    expect(session.getSnapshot()).toBe(before);
    session.add([{ path: 'a' }]);
    expect(session.getSnapshot()).not.toBe(before);
    session.reset();
    expect(session.getSnapshot().attachments).toEqual([]);
    session.dispose();
    expect(session.getSnapshot().disposed).toBe(true);
    expect(listener).toHaveBeenCalledTimes(3);
    expect(session.add([{ path: 'b' }]).rejected).toHaveLength(1);
    expect(session.beginSubmission()).toBeNull();
    session.add([{ path: 'c' }]);
    expect(listener).toHaveBeenCalledTimes(3);
  });
});
