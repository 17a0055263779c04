import { END_OF_TURN_COOLDOWN_MS, SILENCE_DURATION_MS, SILENCE_THRESHOLD } from './constants';

export interface SpeechStep {
  speaking: boolean;
  endOfTurn: boolean;
}

// Level-based turn taking: a block above the threshold is speech; once speech has been followed by more than
// SILENCE_DURATION_MS of quiet the turn ends, but never sooner than the cooldown after the previous end of turn.
export class SpeechDetector {
  private lastSpeechAt = 0;
  private lastEndOfTurnAt = Number.NEGATIVE_INFINITY;
  private spokeSinceEnd = false;
  private turnEnded = true;
  speaking = false;

  step(level: number, now: number): SpeechStep {
    if (level > SILENCE_THRESHOLD) {
      this.lastSpeechAt = now;
      this.spokeSinceEnd = true;
      this.turnEnded = false;
      this.speaking = true;
      return { speaking: true, endOfTurn: false };
    }
    const quietFor = now - this.lastSpeechAt;
    if (this.speaking && quietFor > SILENCE_DURATION_MS) this.speaking = false;
    let endOfTurn = false;
    if (this.spokeSinceEnd && quietFor > SILENCE_DURATION_MS && !this.turnEnded && now - this.lastEndOfTurnAt > END_OF_TURN_COOLDOWN_MS) {
      endOfTurn = true;
      this.turnEnded = true;
      this.spokeSinceEnd = false;
      this.lastEndOfTurnAt = now;
    }
    return { speaking: this.speaking, endOfTurn };
  }

  /** Muting: the indicator goes off and the turn counts as ended, so the muted stretch sends no end of turn. */
  mute(): void {
    this.speaking = false;
    this.turnEnded = true;
    this.spokeSinceEnd = false;
  }

  reset(): void {
    this.lastSpeechAt = 0;
    this.lastEndOfTurnAt = Number.NEGATIVE_INFINITY;
    this.spokeSinceEnd = false;
    this.turnEnded = true;
    this.speaking = false;
  }
}
