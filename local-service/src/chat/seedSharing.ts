import type { ChatStore } from './store';
import { recordInvitation } from './shareRoutes';

// Sharing in the seeded workspace: Alex has invited a contact to #design, so its members list shows a pending row.

export const PENDING_INVITE_EMAIL = 'marco@ruiz-design.example';

export function seedSharing(store: ChatStore, alexId: string): void {
  const design = [...store.rooms.values()].find((room) => room.kind === 'CHANNEL' && room.name === 'design');
  if (design) recordInvitation(design, PENDING_INVITE_EMAIL, alexId);
}
