import { AUTO_MODEL_IDS, DEFAULT_MODEL, REMOTE_CATALOG_VERSION, type ModelCatalog } from './types';

// Small readers of a catalog shared by the rules.

/** The catalog's alias for an id, else the id. */
export function canonicalModelId(catalog: ModelCatalog | null | undefined, id: string): string {
  const aliases = catalog?.aliases;
  if (aliases && Object.prototype.hasOwnProperty.call(aliases, id) && typeof aliases[id] === 'string' && aliases[id]) return aliases[id];
  return id;
}

export function isRemoteCatalog(catalog: ModelCatalog | null | undefined): boolean {
  return catalog?.version === REMOTE_CATALOG_VERSION;
}

/** One of the agent ids a stored choice reads as Auto. */
export function isAutoModelId(id: string | null | undefined): boolean {
  return !!id && AUTO_MODEL_IDS.includes(id);
}

/** Auto, by the id itself or by what the catalog makes of it. */
export function isAutoModel(catalog: ModelCatalog | null | undefined, id: string | null | undefined): boolean {
  if (!id) return false;
  return isAutoModelId(id) || canonicalModelId(catalog, id) === DEFAULT_MODEL;
}

export const hasChoices = (catalog: ModelCatalog | null | undefined): boolean => Array.isArray(catalog?.choices);

export const isCreditRestricted = (catalog: ModelCatalog | null | undefined): boolean => catalog?.creditAccess?.access === 'restricted';
