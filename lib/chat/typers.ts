// Who is typing in the conversation: each entry lapses 5 s after its last "typing_started".

export const TYPING_TIMEOUT_MS = 5000;

export interface Typer {
  userId: string;
  userName?: string;
  timestamp?: unknown;
  roomId?: string;
  threadRootId: string;
}

const str = (value: unknown): string | undefined => (typeof value === 'string' && value !== '' ? value : undefined);

export class Typers {
  private readonly entries = new Map<string, { typer: Typer; timer: ReturnType<typeof setTimeout> }>();

  constructor(private readonly changed: () => void) {}

  started(event: Record<string, unknown>, currentUserId: string | undefined): void {
    const userId = str(event.userId);
    if (!userId || userId === currentUserId) return;
    const held = this.entries.get(userId);
    if (held) clearTimeout(held.timer);
    const typer: Typer = {
      userId,
      userName: str(event.userName),
      timestamp: event.timestamp,
      roomId: str(event.channelId),
      threadRootId: str(event.threadRootId) ?? '',
    };
    this.entries.set(userId, { typer, timer: setTimeout(() => this.stopped(userId), TYPING_TIMEOUT_MS) });
    this.changed();
  }

  stopped(userId: string | undefined): void {
    if (!userId) return;
    const held = this.entries.get(userId);
    if (!held) return;
    clearTimeout(held.timer);
    this.entries.delete(userId);
    this.changed();
  }

  list(): Typer[] {
    return [...this.entries.values()].map((entry) => entry.typer);
  }

  clear(): void {
    for (const { timer } of this.entries.values()) clearTimeout(timer);
    this.entries.clear();
  }
}
