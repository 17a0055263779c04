import { ModelsSettings } from '@/components/Settings/models';

export default ModelsSettings;
