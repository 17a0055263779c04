import { dedupePagesKeepingFirst, insertToSorted1dList, insertToSorted2dList, removeFromSorted1dList, removeFromSorted2dList, type MessageIdPages } from './sortedIds';

// Short ids that sort like message ids: "m10" < "m20" in text order.
const pages = (): MessageIdPages => ({
  pages: [
    { messageIds: ['m20', 'm30'], nextBeforeMessageId: 'm20' },
    { messageIds: ['m40', 'm50'], nextAfterMessageId: 'm50' },
    { messageIds: ['m70'] },
  ],
  pageParams: [{ direction: 'before' }, { direction: 'around', anchorMessageId: 'm40' }, { direction: 'after', anchorMessageId: 'm50' }],
});

describe('sorted id pages', () => {
  it('an id older than all loaded ids goes to page 0 and becomes its "before" cursor', () => {
    const { data, result } = insertToSorted2dList(pages(), 'm10');
    expect(result).toBe('inserted');
    expect(data.pages[0]).toEqual({ messageIds: ['m10', 'm20', 'm30'], nextBeforeMessageId: 'm10' });
  });

  it.each([
    ['between pages: the first page whose last id is not less', 'm35', 1, ['m35', 'm40', 'm50']],
    ['inside a page', 'm45', 1, ['m40', 'm45', 'm50']],
    ['newer than everything: the last page', 'm90', 2, ['m70', 'm90']],
  ])('inserts %s', (_name, id, page, ids) => {
    expect(insertToSorted2dList(pages(), id).data.pages[page].messageIds).toEqual(ids);
  });

  it('a page takes its new first id as "before" cursor and its new last id as "after" cursor, when it has them', () => {
    const data: MessageIdPages = {
      pages: [
        { messageIds: ['m40', 'm50'], nextBeforeMessageId: 'm40', nextAfterMessageId: 'm50' },
        { messageIds: ['m70'], nextAfterMessageId: 'm70' },
      ],
      pageParams: [{ direction: 'around', anchorMessageId: 'm40' }, { direction: 'after', anchorMessageId: 'm50' }],
    };
    expect(insertToSorted2dList(data, 'm35').data.pages[0]).toEqual({ messageIds: ['m35', 'm40', 'm50'], nextBeforeMessageId: 'm35', nextAfterMessageId: 'm50' });
    expect(insertToSorted2dList(data, 'm90').data.pages[1]).toEqual({ messageIds: ['m70', 'm90'], nextAfterMessageId: 'm90' });
    // A page without a cursor gets none.
    expect(insertToSorted2dList(pages(), 'm90').data.pages[2]).toEqual({ messageIds: ['m70', 'm90'] });
  });

  it('an equal id (in any case) is a duplicate and changes nothing', () => {
    const before = pages();
    const { data, result } = insertToSorted2dList(before, 'M40');
    expect(result).toBe('duplicate');
    expect(data).toBe(before);
  });

  it('adding to an empty or missing list makes one "before" page', () => {
    for (const empty of [undefined, null, { pages: [], pageParams: [] }]) {
      expect(insertToSorted2dList(empty, 'm1').data).toEqual({ pages: [{ messageIds: ['m1'] }], pageParams: [{ direction: 'before' }] });
    }
  });

  it('removing a page’s last id removes the page and its parameter', () => {
    const { data, result } = removeFromSorted2dList(pages(), 'm70');
    expect(result).toBe('removed');
    expect(data!.pages).toHaveLength(2);
    expect(data!.pageParams).toEqual([{ direction: 'before' }, { direction: 'around', anchorMessageId: 'm40' }]);
  });

  it('removing a page’s first id resets its cursor; an unknown id is not found', () => {
    expect(removeFromSorted2dList(pages(), 'm20').data!.pages[0]).toEqual({ messageIds: ['m30'], nextBeforeMessageId: 'm30' });
    expect(removeFromSorted2dList(pages(), 'm25').result).toBe('not_found');
    expect(removeFromSorted2dList(undefined, 'm25').result).toBe('not_found');
  });

  it('finds the place by binary search past empty pages', () => {
    const data: MessageIdPages = {
      pages: [{ messageIds: ['m10'] }, { messageIds: [] }, { messageIds: ['m50'] }],
      pageParams: [{ direction: 'before' }, { direction: 'after' }, { direction: 'after' }],
    };
    expect(insertToSorted2dList(data, 'm30').data.pages.map((p) => p.messageIds)).toEqual([['m10'], [], ['m30', 'm50']]);
    expect(insertToSorted2dList(data, 'm05').data.pages[0].messageIds).toEqual(['m05', 'm10']);
  });

  it('dedupe keeps the first copy of each id and the same object when nothing repeats', () => {
    const data: MessageIdPages = {
      pages: [{ messageIds: ['m1', 'm2'] }, { messageIds: ['m2', 'm3'] }, { messageIds: ['m3'] }],
      pageParams: [{ direction: 'before' }, { direction: 'before' }, { direction: 'before' }],
    };
    expect(dedupePagesKeepingFirst(data).pages.map((p) => p.messageIds)).toEqual([['m1', 'm2'], ['m3'], []]);
    const clean = pages();
    expect(dedupePagesKeepingFirst(clean)).toBe(clean);
  });

  it('one-level lists stay sorted and unique', () => {
    const list = ['b', 'd'];
    expect(insertToSorted1dList(list, 'c')).toEqual(['b', 'c', 'd']);
    expect(insertToSorted1dList(list, 'a')).toEqual(['a', 'b', 'd']);
    expect(insertToSorted1dList(list, 'd')).toBe(list);
    expect(removeFromSorted1dList(list, 'b')).toEqual(['d']);
    expect(removeFromSorted1dList(list, 'x')).toBe(list);
  });
});
