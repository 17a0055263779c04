import { limitAttachments, richTextTooLongToast, setComposerNotifier, type ComposerAttachment, type ComposerToast } from '.';

const many = (n: number) => new Map<string, ComposerAttachment>(Array.from({ length: n }, (_, i) => [`/f${i}`, { path: `/f${i}`, fileName: `f${i}`, kind: 'file' }]));

describe('attachment limits and their toasts', () => {
  let toasts: ComposerToast[];
  beforeEach(() => {
    toasts = [];
    setComposerNotifier({ toast: (toast) => toasts.push(toast), alert: () => {} });
  });
  afterAll(() => setComposerNotifier(null));

  test('setting 1001 attachments keeps the first 1000 and shows the too-many toast; 1000 pass untouched', () => {
    const exact = many(1000);
    expect(limitAttachments(exact)).toBe(exact);
    expect(toasts).toEqual([]);
    const kept = limitAttachments(many(1001));
    expect(kept.size).toBe(1000);
    expect(kept.has('/f1000')).toBe(false);
    expect(toasts).toEqual([{ type: 'error', title: 'Too Many Attachments', message: 'You can attach up to 1000 files to a message.' }]);
  });

  test('the rich limit’s toast names the limit in the user’s number format', () => {
    expect(richTextTooLongToast()).toEqual({
      title: 'Message too long',
      message: 'Keep messages within 60,000 characters. Some emoji and symbols count as multiple characters. Your text has not changed.',
    });
  });
});
