import { parseEmailList } from './emailList';

describe('pasted address lists', () => {
  it.each<[string, string, string[]]>([
    ['commas and semicolons', 'a@x.io, b@x.io;c@x.io', ['a@x.io', 'b@x.io', 'c@x.io']],
    ['new lines and tabs', 'a@x.io\nb@x.io\tc@x.io', ['a@x.io', 'b@x.io', 'c@x.io']],
    ['angle brackets win over the names around them', 'Ann Lee <Ann@X.io>, "Bo, Jr" <bo@x.io>', ['ann@x.io', 'bo@x.io']],
    ['lower-cased and each once', 'A@x.io B@X.IO a@x.io', ['a@x.io', 'b@x.io']],
    ['invalid parts dropped', 'a@x.io nobody b@x', []],
    ['a single address is not a list', 'a@x.io', []],
    ['plain text is not a list', 'team product', []],
  ])('%s', (_name, text, expected) => {
    expect(parseEmailList(text)).toEqual(expected);
  });
});
