import { useCallback, useEffect, useState } from 'react';

import { describeDevices, pickDevice, type LiveDevice } from './devices';

// Device labels are only told after a permission grant: a short probe asks for both, then lets go.
async function probePermission(media: MediaDevices): Promise<void> {
  for (const constraints of [{ audio: true, video: true }, { audio: true }] as MediaStreamConstraints[]) {
    try {
      const stream = await media.getUserMedia(constraints);
      stream.getTracks().forEach((track) => track.stop());
      return;
    } catch {
      // try with less
    }
  }
}

export function useMediaDevices() {
  const [microphones, setMicrophones] = useState<LiveDevice[]>([]);
  const [cameras, setCameras] = useState<LiveDevice[]>([]);
  const [selectedMicrophoneId, setSelectedMicrophoneId] = useState<string | null>(null);
  const [selectedCameraId, setSelectedCameraId] = useState<string | null>(null);
  const [isLoading, setIsLoading] = useState(true);

  const refresh = useCallback(async () => {
    const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    if (!media?.enumerateDevices) {
      setIsLoading(false);
      return;
    }
    try {
      const lists = describeDevices(await media.enumerateDevices());
      setMicrophones(lists.microphones);
      setCameras(lists.cameras);
      setSelectedMicrophoneId((chosen) => pickDevice(lists.microphones, chosen));
      setSelectedCameraId((chosen) => pickDevice(lists.cameras, chosen));
    } finally {
      setIsLoading(false);
    }
  }, []);

  useEffect(() => {
    const media = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    let alive = true;
    if (media?.getUserMedia) {
      void probePermission(media).then(() => {
        if (alive) void refresh();
      });
    } else {
      void Promise.resolve().then(refresh);
    }
    const onChange = () => void refresh();
    media?.addEventListener?.('devicechange', onChange);
    return () => {
      alive = false;
      media?.removeEventListener?.('devicechange', onChange);
    };
  }, [refresh]);

  return { microphones, cameras, selectedMicrophoneId, selectedCameraId, setSelectedMicrophoneId, setSelectedCameraId, isLoading, refresh };
}
