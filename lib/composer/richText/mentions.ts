import { parse } from 'node-html-parser';

import { markdownToHtml } from './markdownToHtml';

/** The user mentions ("@") a rich send carries: read from the editor HTML of its markdown. */
export function editorMentionsFromMarkdown(markdown: string): { name: string; id: string }[] {
  const root = parse(markdownToHtml(markdown), { lowerCaseTagName: true });
  return root
    .querySelectorAll('mention')
    .filter((m) => m.getAttribute('indicator') === '@')
    .map((m) => ({ name: m.text.replace(/^@/, ''), id: m.getAttribute('data-mention-id') ?? '' }))
    .filter((m) => m.name && m.id);
}
