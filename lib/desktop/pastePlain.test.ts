import { guardBackspace, insertPlainText, trackFrameLoads, PASTE_PLAIN_MESSAGE_TYPE } from './pastePlain';

function mount<T extends HTMLElement>(html: string): T {
  document.body.innerHTML = html;
  const el = document.body.firstElementChild as T;
  el.focus();
  return el;
}

// jsdom has no editing commands; each test says whether the web view's insert-text succeeds.
function execCommand(succeeds: boolean) {
  const fn = jest.fn(() => succeeds);
  (document as unknown as { execCommand: unknown }).execCommand = fn;
  return fn;
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('plain paste', () => {
  test.each([
    // field, initial value, selection, text, result
    ['<input type="text" maxlength="10">', '12345678', null, 'abcdef', '12345678ab'],
    ['<input type="text" maxlength="10">', '1234567890', null, 'abc', '1234567890'],
    ['<input type="text" maxlength="10">', '1234567890', [2, 5], 'abcdef', '12abc67890'],
    ['<input type="search">', 'hello', [0, 0], 'X', 'Xhello'],
    ['<textarea></textarea>', 'ab', [1, 1], 'line\nnext', 'aline\nnextb'],
    ['<input type="email">', 'a@', null, 'example.com', 'a@'],
    ['<input type="number">', '1', null, '2', '1'],
    ['<input type="text" readonly>', 'x', null, 'y', 'x'],
    ['<input type="text" disabled>', 'x', null, 'y', 'x'],
  ])('%s holding %j, selection %j, pasting %j on the fallback path gives %j', (html, value, selection, text, expected) => {
    execCommand(false);
    const field = mount<HTMLInputElement>(html);
    field.value = value;
    // email and number fields have no selection API
    if (selection) field.setSelectionRange(selection[0], selection[1]);
    const onInput = jest.fn();
    field.addEventListener('input', onInput);
    insertPlainText(document, text, undefined);
    expect(field.value).toBe(expected);
    expect(onInput).toHaveBeenCalledTimes(expected === value ? 0 : 1);
  });

  test('the caret ends after the inserted text', () => {
    execCommand(false);
    const field = mount<HTMLInputElement>('<input type="text">');
    field.value = 'abcd';
    field.setSelectionRange(1, 3);
    insertPlainText(document, 'XY', undefined);
    expect(field.value).toBe('aXYd');
    expect([field.selectionStart, field.selectionEnd]).toEqual([3, 3]);
  });

  test.each([
    ['<input type="email">'],
    ['<input type="text">'],
    ['<textarea></textarea>'],
    ['<div contenteditable="true" tabindex="0"></div>'],
  ])('%s takes the insert-text command when it succeeds, then reports input once', (html) => {
    const exec = execCommand(true);
    const el = mount<HTMLElement>(html);
    // jsdom does not compute isContentEditable
    if (el.hasAttribute('contenteditable')) Object.defineProperty(el, 'isContentEditable', { value: true });
    const onInput = jest.fn();
    el.addEventListener('input', onInput);
    insertPlainText(document, 'pasted', undefined);
    expect(exec).toHaveBeenCalledWith('insertText', false, 'pasted');
    expect(onInput).toHaveBeenCalledTimes(1);
  });

  test('empty text or a plain button does nothing', () => {
    const exec = execCommand(true);
    mount<HTMLButtonElement>('<button>b</button>');
    insertPlainText(document, 'x', undefined);
    mount<HTMLInputElement>('<input type="text">');
    insertPlainText(document, '', undefined);
    expect(exec).not.toHaveBeenCalled();
  });
});

describe('plain paste into the preview frame', () => {
  function frame(editable: string | null) {
    const f = mount<HTMLIFrameElement>(`<iframe ${editable === null ? '' : `data-corvessa-html-preview-editable="${editable}"`}></iframe>`);
    const post = jest.fn();
    Object.defineProperty(f, 'contentWindow', { value: { postMessage: post } });
    jest.spyOn(document, 'activeElement', 'get').mockReturnValue(f);
    return { f, post };
  }
  afterEach(() => jest.restoreAllMocks());

  test.each([
    ['true', 1],
    ['false', 0],
    [null, 0],
  ])('marker %j posts %d messages', (marker, count) => {
    const { post } = frame(marker);
    insertPlainText(document, 'hi', undefined);
    expect(post).toHaveBeenCalledTimes(count);
    if (count) expect(post).toHaveBeenCalledWith({ type: PASTE_PLAIN_MESSAGE_TYPE, text: 'hi' }, '*');
  });

  test('a frame that loaded a page the client did not set gets nothing until the client sets one again', async () => {
    const tracker = trackFrameLoads(document);
    const { f, post } = frame('true');
    const settle = () => new Promise((r) => setTimeout(r, 0));
    f.setAttribute('srcdoc', '<p>preview</p>');
    await settle();
    f.dispatchEvent(new Event('load'));
    insertPlainText(document, 'one', tracker);
    expect(post).toHaveBeenCalledTimes(1);

    f.dispatchEvent(new Event('load')); // navigated by itself
    insertPlainText(document, 'two', tracker);
    expect(post).toHaveBeenCalledTimes(1);

    f.setAttribute('srcdoc', '<p>again</p>');
    await settle();
    f.dispatchEvent(new Event('load'));
    f.dispatchEvent(new Event('load'));
    insertPlainText(document, 'three', tracker);
    expect(post).toHaveBeenCalledTimes(1);
    tracker.stop();
  });
});

describe('Backspace guard', () => {
  test.each([
    ['<button>b</button>', {}, true],
    ['<input type="checkbox">', {}, true],
    ['<input type="submit">', {}, true],
    ['<input type="text" readonly>', {}, true],
    ['<textarea disabled></textarea>', {}, true],
    ['<div tabindex="0">plain</div>', {}, true],
    ['<input type="text">', {}, false],
    ['<input type="email">', {}, false],
    ['<input>', {}, false],
    ['<textarea></textarea>', {}, false],
    ['<div contenteditable="true" tabindex="0"></div>', {}, false],
    ['<button>b</button>', { ctrlKey: true }, false],
    ['<button>b</button>', { metaKey: true }, false],
    ['<button>b</button>', { altKey: true }, false],
  ])('Backspace on %s with %j cancelled: %s', (html, mods, cancelled) => {
    const el = mount<HTMLElement>(html);
    if (el.hasAttribute('contenteditable')) Object.defineProperty(el, 'isContentEditable', { value: true });
    const event = new KeyboardEvent('keydown', { key: 'Backspace', bubbles: true, cancelable: true, ...mods });
    Object.defineProperty(event, 'target', { value: el });
    guardBackspace(event);
    expect(event.defaultPrevented).toBe(cancelled);
  });

  test('Backspace on the body is cancelled, other keys never are', () => {
    const back = new KeyboardEvent('keydown', { key: 'Backspace', cancelable: true });
    Object.defineProperty(back, 'target', { value: document.body });
    guardBackspace(back);
    expect(back.defaultPrevented).toBe(true);
    const other = new KeyboardEvent('keydown', { key: 'Delete', cancelable: true });
    Object.defineProperty(other, 'target', { value: document.body });
    guardBackspace(other);
    expect(other.defaultPrevented).toBe(false);
  });
});
