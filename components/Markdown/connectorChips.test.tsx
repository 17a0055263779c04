import React from 'react';
import { fireEvent, render, screen } from '@testing-library/react';

import { normalizePasteHtml } from '@/components/Composer/rich/paste';
import { IconContent } from '@/components/kit/icons';
import { clipboardHtmlToMarkdown, setConnectorCatalogPort, type ConnectorCatalog } from '@/lib/composer';
import { EFeatureFlag, ServerFeatureFlagContext, type ServerFeatureFlagContextValue } from '@/lib/flags';
import { openExternalUrl } from '@/lib/platform';

import { Markdown } from './Markdown';
import { sanitizeHtml } from './sanitize';

jest.mock('@/lib/config', () => ({ ENV: { apiUrl: 'http://api.test', apiVersion: 'v1', appUrl: 'https://app.test', appStage: 'production' } }));
jest.mock('@/components/overlays', () => ({ confirmExternalLink: jest.fn() }));
jest.mock('@/components/Layout/UserProfileProvider', () => ({ useOptionalUserProfile: () => null }));
jest.mock('marked', () => jest.requireActual(`${process.cwd()}/node_modules/marked/lib/marked.umd.js`));
jest.mock('@/lib/platform', () => ({ ...jest.requireActual('@/lib/platform'), openExternalUrl: jest.fn(() => Promise.resolve()) }));

const mcp = (id: string, iconUrl: string | null, detailsUrl: string | null) => ({ id, name: id, url: 'https://x.example/mcp', kind: 'custom' as const, enabled: true, trusted: true, iconUrl, detailsUrl });
const CATALOG: ConnectorCatalog = {
  customMcp: [mcp('gh1', 'https://cdn.example/gh.png', 'https://docs.example/gh'), mcp('evil', 'javascript:alert(1)', 'javascript:alert(1)'), mcp('plain', null, null)],
  integrations: [{ id: 'drive', name: 'Drive', connectors: [{ id: 'd1', name: 'work', detailsUrl: '/settings/connectors/drive' }] }],
};

function flags(plugins: boolean): ServerFeatureFlagContextValue {
  return {
    data: { isInternal: true, flags: { [EFeatureFlag.EnablePlugins]: plugins }, optIn: {} },
    isLoaded: true,
    error: null,
    isSaving: false,
    isPaused: false,
    refreshChoices: () => Promise.resolve(),
    saveChoice: () => Promise.reject(new Error('unused')),
  };
}

function show(content: string, plugins = true) {
  return render(
    <ServerFeatureFlagContext.Provider value={flags(plugins)}>
      <Markdown content={content} />
    </ServerFeatureFlagContext.Provider>,
  );
}

const chipOf = (label: string) => screen.queryByLabelText(`Mention: ${label}`);
const hasCube = (root: Element) => {
  const cube = IconContent.cube.map((el) => el[1]);
  return Array.from(root.querySelectorAll('path')).some((p) => cube.includes(p.getAttribute('d') ?? ''));
};

afterEach(() => {
  setConnectorCatalogPort(null);
  delete (window as { __CORVESSA__?: unknown }).__CORVESSA__;
  jest.mocked(openExternalUrl).mockClear();
});

describe('connector mention chips', () => {
  beforeEach(() => setConnectorCatalogPort({ useCatalog: () => CATALOG }));

  it.each<[string, string, boolean, { chip: string | null; link?: string; icon?: string; details?: string | null }]>([
    ['a stored connector mention', 'Use {/}[GitHub](gh1) now', true, { chip: '/GitHub', icon: 'https://cdn.example/gh.png', details: 'https://docs.example/gh' }],
    ["an integration's connector, with an app route for details", '{/}[Drive (work)](d1)', true, { chip: '/Drive (work)', details: '/settings/connectors/drive' }],
    ['hostile addresses: no link, no icon', '{/}[Evil](evil)', true, { chip: '/Evil', details: null }],
    ['nothing known of the connector', '{/}[Gone](gone)', true, { chip: '/Gone', details: null }],
    ['the plugins feature off', 'Use {/}[GitHub](gh1) now', false, { chip: null, link: '/GitHub' }],
    ['a connector link whose label has no "/"', 'Use [GitHub](mention://gh1?type=connector) now', true, { chip: null, link: 'GitHub' }],
    ['a user mention', 'Ask {@}[Ann](u1)', true, { chip: null, link: '@Ann' }],
  ])('%s', (_name, content, plugins, expected) => {
    const { container } = show(content, plugins);
    const chip = expected.chip ? chipOf(expected.chip) : container.querySelector('[data-mention-url]');
    if (!expected.chip) {
      expect(chip).toBeNull();
      expect(screen.getByRole('link').textContent).toBe(expected.link);
      return;
    }
    expect(chip).not.toBeNull();
    const el = chip as HTMLElement;
    // What a reader sees is the name alone; the text keeps the "/" for the paste readers.
    expect(el.textContent).toBe(expected.chip);
    expect(el.getAttribute('data-mention-url')).toMatch(/^mention:\/\/.+\?type=connector$/);
    const img = el.querySelector('img');
    if (expected.icon) {
      expect(img?.getAttribute('src')).toBe(expected.icon);
      expect(img?.getAttribute('width')).toBe('16');
    } else {
      expect(img).toBeNull();
      expect(hasCube(el)).toBe(true);
    }
    const link = el.querySelector('a');
    if (expected.details) {
      expect(link?.getAttribute('href')).toBe(expected.details);
      expect(link?.getAttribute('target')).toBe('_blank');
      expect(link?.getAttribute('rel')).toBe('noopener noreferrer');
      expect(link?.textContent).toBe(expected.chip.slice(1));
      expect(el.getAttribute('title')).toBeNull();
    } else {
      expect(link).toBeNull();
      expect(el.getAttribute('title')).toBe('Details unavailable');
    }
  });

  it('an icon that fails to load gives way to the cube', () => {
    show('{/}[GitHub](gh1)');
    const chip = chipOf('/GitHub') as HTMLElement;
    expect(hasCube(chip)).toBe(false);
    fireEvent.error(chip.querySelector('img') as HTMLImageElement);
    expect(chip.querySelector('img')).toBeNull();
    expect(hasCube(chip)).toBe(true);
  });

  it('a mention only inside code is left as code', () => {
    const { container } = show('`{/}[GitHub](gh1)`\n\n```\n[/GitHub](mention://gh1?type=connector)\n```');
    expect(container.querySelector('[data-mention-url]')).toBeNull();
  });

  it('until the connectors area installs its catalogue, every chip has the cube and no details', () => {
    setConnectorCatalogPort(null);
    show('{/}[GitHub](gh1)');
    const chip = chipOf('/GitHub') as HTMLElement;
    expect(hasCube(chip)).toBe(true);
    expect(chip.querySelector('a')).toBeNull();
    expect(chip.getAttribute('title')).toBe('Details unavailable');
  });

  it.each([
    ['in a browser the link opens its new tab itself', false],
    ['in the desktop shell it goes through the external-link opener', true],
  ])('%s', (_name, inShell) => {
    if (inShell) (window as { __CORVESSA__?: unknown }).__CORVESSA__ = {};
    show('{/}[GitHub](gh1)');
    const link = (chipOf('/GitHub') as HTMLElement).querySelector('a') as HTMLAnchorElement;
    const notPrevented = fireEvent.click(link);
    expect(notPrevented).toBe(!inShell);
    if (inShell) expect(openExternalUrl).toHaveBeenCalledWith('https://docs.example/gh');
    else expect(openExternalUrl).not.toHaveBeenCalled();
  });
});

describe('a copied chip', () => {
  beforeEach(() => setConnectorCatalogPort({ useCatalog: () => CATALOG }));

  // The copy path sanitises the selection's HTML; both paste readers must still see the connector mention in it.
  it.each([
    ['with its details link', '{/}[GitHub](gh1)', 'gh1', '/GitHub'],
    ['without details', '{/}[Gone](gone)', 'gone', '/Gone'],
  ])('%s pastes back as the connector mention', (_name, content, id, label) => {
    show(content);
    const html = sanitizeHtml(`<p>see ${(chipOf(label) as HTMLElement).outerHTML}</p>`);
    expect(normalizePasteHtml(html, '', { connectorMentions: true })).toContain(`data-mention-kind="connector" data-mention-id="${id}">${label}</mention>`);
    expect(clipboardHtmlToMarkdown(html).trim()).toBe(`see {/}[${label.slice(1)}](${id})`);
  });
});
