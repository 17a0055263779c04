import { useEffect } from 'react';

import { showToast } from '@/components/kit';
import { setScheduledTaskToaster } from '@/lib/scheduled-tasks';

/** The task actions' toasts drawn by the kit while a task screen is mounted. */
export function useKitToaster(): void {
  useEffect(() => {
    setScheduledTaskToaster((toast) => showToast({ type: toast.type, title: toast.title, message: toast.message, action: toast.action }));
    return () => setScheduledTaskToaster(null);
  }, []);
}
