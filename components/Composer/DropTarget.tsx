import React, { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { Platform, View } from 'react-native';

import { Text } from '@/components/kit';
import { Icon } from '@/components/kit/icons';
import { t } from '@/lib/i18n';
import { px, space, useTheme } from '@/lib/theme';

// Dragging files over the window shows a full-screen target "Upload files to {{name}}"; dropping hands the files
// over. Only drags that carry files count, so dragging text or a link inside the page shows nothing.

function carriesFiles(event: DragEvent): boolean {
  return !!event.dataTransfer && Array.from(event.dataTransfer.types ?? []).includes('Files');
}

export interface DropTargetProps {
  roomName: string;
  enabled: boolean;
  onDropFiles: (files: File[]) => void;
}

export function DropTarget({ roomName, enabled, onDropFiles }: DropTargetProps) {
  const theme = useTheme();
  const [over, setOver] = useState(false);
  const depth = useRef(0);
  const onDrop = useRef(onDropFiles);
  useLayoutEffect(() => {
    onDrop.current = onDropFiles;
  });

  useEffect(() => {
    if (Platform.OS !== 'web' || !enabled) return;
    const enter = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      depth.current += 1;
      setOver(true);
    };
    const overHandler = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
    };
    const leave = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      depth.current = Math.max(0, depth.current - 1);
      if (depth.current === 0) setOver(false);
    };
    const drop = (event: DragEvent) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      depth.current = 0;
      setOver(false);
      const files = Array.from(event.dataTransfer?.files ?? []);
      if (files.length > 0) onDrop.current(files);
    };
    window.addEventListener('dragenter', enter);
    window.addEventListener('dragover', overHandler);
    window.addEventListener('dragleave', leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', enter);
      window.removeEventListener('dragover', overHandler);
      window.removeEventListener('dragleave', leave);
      window.removeEventListener('drop', drop);
      depth.current = 0;
      setOver(false);
    };
  }, [enabled]);

  if (!over) return null;
  return (
    <View
      testID="composer-drop-target"
      pointerEvents="none"
      style={{
        position: 'fixed' as 'absolute',
        top: 0,
        left: 0,
        right: 0,
        bottom: 0,
        zIndex: 2000,
        padding: space(4),
        backgroundColor: theme.backdrop,
      }}
    >
      <View
        style={{
          flex: 1,
          alignItems: 'center',
          justifyContent: 'center',
          gap: space(3),
          borderRadius: px(theme.borderRadius.large),
          borderWidth: px(theme.borderWidth.medium),
          borderStyle: 'dashed',
          borderColor: theme.color.blue[60],
          backgroundColor: theme.panel.overlay,
        }}
      >
        <Icon name="upload" pixelSize={40} color={theme.color.blue[60]} />
        <Text size="large" weight="semibold">
          {t('components.fileUpload.dropTarget', 'Upload files to {{name}}', { name: roomName })}
        </Text>
      </View>
    </View>
  );
}
