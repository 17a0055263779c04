import React from 'react';
import { ScrollView } from 'react-native';

import { SButton } from '@/components/kit';
import { t } from '@/lib/i18n';
import { ARTIFACT_TYPES, type SearchArtifactType, type SearchChatType, type SearchMode } from '@/lib/search';
import { space } from '@/lib/theme';

export interface ChoiceState {
  chatType?: SearchChatType | null;
  setChatType?: (type: SearchChatType | null) => void;
  peopleSource?: 'MEMBERS' | 'CONTACTS' | null;
  setPeopleSource?: (source: 'MEMBERS' | 'CONTACTS' | null) => void;
  artifactsType?: SearchArtifactType | null;
  setArtifactsType?: (type: SearchArtifactType | null) => void;
}

function Row<T extends string>({ value, options, onChange }: { value: T | null | undefined; options: readonly { value: T | null; label: string }[]; onChange: (value: T | null) => void }) {
  return (
    <ScrollView horizontal showsHorizontalScrollIndicator={false} style={{ flexGrow: 0 }} contentContainerStyle={{ gap: space(2), paddingHorizontal: space(3), paddingVertical: space(2) }}>
      {options.map((option) => (
        <SButton
          key={option.value ?? 'any'}
          size="xsmall"
          variant={(value ?? null) === option.value ? 'solid' : 'outline'}
          intent={(value ?? null) === option.value ? 'primary' : 'default'}
          label={option.label}
          aria-pressed={(value ?? null) === option.value}
          onPress={() => onChange(option.value)}
        />
      ))}
    </ScrollView>
  );
}

function artifactLabel(type: SearchArtifactType): string {
  const labels: Record<SearchArtifactType, string> = {
    slides: t('search:artifactType.slides', 'Slides'),
    document: t('search:artifactType.document', 'Documents'),
    artifact: t('search:artifactType.artifact', 'Artifacts'),
    pdf: t('search:artifactType.pdf', 'PDFs'),
    image: t('search:artifactType.image', 'Images'),
    video: t('search:artifactType.video', 'Videos'),
    sheet: t('search:artifactType.sheet', 'Sheets'),
    text: t('search:artifactType.text', 'Text'),
    json: t('search:artifactType.json', 'JSON'),
    code: t('search:artifactType.code', 'Code'),
    other: t('search:artifactType.other', 'Other'),
  };
  return labels[type];
}

/** The kind-specific choices of the results page: the chat type, where people come from, the artifact type. */
export function Choices({ mode, state, isTeam }: { mode: SearchMode; state: ChoiceState; isTeam: boolean }) {
  const any = t('search:choice.any', 'Any');
  if (mode === 'chats' && state.setChatType) {
    const options = [
      { value: null, label: any },
      { value: 'CHANNEL' as const, label: t('search:chatType.channel', 'Channels') },
      { value: 'THREAD' as const, label: t('search:chatType.thread', 'Threads') },
      { value: 'DM' as const, label: t('search:chatType.dm', 'Direct messages') },
    ];
    return <Row value={state.chatType} options={options} onChange={state.setChatType} />;
  }
  if (mode === 'people' && state.setPeopleSource) {
    const options = [
      { value: null, label: any },
      ...(isTeam ? [{ value: 'MEMBERS' as const, label: t('search:peopleSource.members', 'Members') }] : []),
      { value: 'CONTACTS' as const, label: t('search:peopleSource.contacts', 'Contacts') },
    ];
    return <Row value={state.peopleSource} options={options} onChange={state.setPeopleSource} />;
  }
  if (mode === 'artifacts' && state.setArtifactsType) {
    const options = [{ value: null, label: any }, ...ARTIFACT_TYPES.map((type) => ({ value: type, label: artifactLabel(type) }))];
    return <Row value={state.artifactsType} options={options} onChange={state.setArtifactsType} />;
  }
  return null;
}
