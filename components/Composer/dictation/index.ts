export { DictationBar, DictationButton } from './DictationControls';
export { useComposerDictation } from './useComposerDictation';
export { Waveform } from './Waveform';
