export { EffortPicker, ModelPicker, type EffortPickerProps, type ModelPickerProps } from './ComposerModelPickers';
export { useComposerModels, type ComposerModels, type ComposerModelsOptions } from './useComposerModels';
