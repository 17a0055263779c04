export { EvidenceScreen, type EvidenceScreenProps } from './EvidenceScreen';
