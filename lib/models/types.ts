// Model identifiers, reasoning levels and the catalog the service sends for a session, a room or a workspace.

export enum EModel {
  BrontellPro = 'brontell-pro',
  BrontellLite = 'brontell-lite',
  BrontellMax = 'brontell-max',
}

/** Auto: the service picks the model for each task. */
export const DEFAULT_MODEL: string = EModel.BrontellPro;

/** The agent ids that a stored choice reads as Auto. */
export const AUTO_MODEL_IDS: readonly string[] = [EModel.BrontellPro, EModel.BrontellLite, EModel.BrontellMax];

export const RENDERABLE_REASONING_LEVELS = ['adaptive', 'low', 'medium', 'high', 'xhigh', 'max'] as const;
export const DEFAULT_REASONING_LEVELS = RENDERABLE_REASONING_LEVELS;
/** Ordered lowest first; limits compare positions on it. */
export const REASONING_LEVEL_LADDER = ['low', 'medium', 'high', 'xhigh', 'max'] as const;
export const DEFAULT_REASONING_EFFORT = 'adaptive';

export type ReasoningLevel = (typeof RENDERABLE_REASONING_LEVELS)[number];

/** A catalog whose version is this one lists a remote machine's models. */
export const REMOTE_CATALOG_VERSION = 'remote-v1';

export type ModelOptionKind = 'auto' | 'model';

export interface ModelOption {
  value: string;
  kind: ModelOptionKind;
  provider?: string | null;
  copyKey?: string | null;
  label?: string | null;
  badge?: string | null;
  selectable?: boolean;
  selectionAllowed?: boolean;
  selectionReason?: string | null;
  creditAllowed?: boolean;
  creditExempt?: boolean;
  reasoningDefault?: string | null;
  reasoningLevels?: string[] | null;
}

export interface ModelWorkspacePreferences {
  enabledModels?: string[] | null;
  defaultModel?: string | null;
}

export interface ModelCreditAccess {
  /** "restricted" when credits limit the choice. */
  access?: string | null;
  autoAvailable?: boolean;
  availableModels?: string[] | null;
  fallbackModel?: string | null;
  maxReasoningEffort?: string | null;
  enforced?: boolean;
  /** "evidence_unavailable", ... */
  reason?: string | null;
  /** ISO time when the credit period ends. */
  creditPeriodEnd?: string | null;
}

export interface ModelSelectionPermissions {
  allowedModels?: { anyCatalog?: boolean; ids?: string[] | null } | null;
  allowedEfforts?: string[] | null;
  canManageModels?: boolean;
  manageReason?: string | null;
  modelReason?: string | null;
  thinkingReason?: string | null;
}

export interface ModelCatalog {
  version?: string | null;
  default?: string | null;
  aliases?: Record<string, string> | null;
  options?: ModelOption[] | null;
  /** When present, the authoritative list for the composer. */
  choices?: ModelOption[] | null;
  workspacePreferences?: ModelWorkspacePreferences | null;
  creditAccess?: ModelCreditAccess | null;
  selectionPermissions?: ModelSelectionPermissions | null;
  workspace?: { id?: string | null; canManageModels?: boolean } | null;
}

/** A model and effort as the composer sends them (`mode`, `reasoning_effort`). */
export interface ModelSelection {
  mode: string;
  reasoningEffort: string;
}

/** An option as a picker shows it: label and description resolved, the "Unavailable" suffix applied. */
export interface ModelPickerOption {
  value: string;
  kind: ModelOptionKind;
  provider: string | null;
  label: string;
  description: string;
  badge: string | null;
  selectable: boolean;
  reasoningDefault: string;
  reasoningLevels: string[];
  creditExempt: boolean;
}
