import { t } from '@/lib/i18n';

export interface LiveDevice {
  deviceId: string;
  label: string;
}

export interface DeviceInfoLike {
  deviceId: string;
  kind: string;
  label: string;
}

/** Microphones and cameras, each labelled by the system or by the first 8 characters of its id. */
export function describeDevices(devices: readonly DeviceInfoLike[]): { microphones: LiveDevice[]; cameras: LiveDevice[] } {
  const microphones: LiveDevice[] = [];
  const cameras: LiveDevice[] = [];
  for (const device of devices) {
    const id = device.deviceId.slice(0, 8);
    if (device.kind === 'audioinput') {
      microphones.push({ deviceId: device.deviceId, label: device.label || t('live.devices.microphoneFallback', 'Microphone {{id}}', { id }) });
    } else if (device.kind === 'videoinput') {
      cameras.push({ deviceId: device.deviceId, label: device.label || t('live.devices.cameraFallback', 'Camera {{id}}', { id }) });
    }
  }
  return { microphones, cameras };
}

/** The chosen device while it is still there, else the first. */
export function pickDevice(devices: readonly LiveDevice[], chosen: string | null | undefined): string | null {
  if (chosen && devices.some((d) => d.deviceId === chosen)) return chosen;
  return devices[0]?.deviceId ?? null;
}
