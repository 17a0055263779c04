import { SkillsScreen } from '@/components/Skills';

export default SkillsScreen;
