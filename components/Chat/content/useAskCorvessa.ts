import React from 'react';

import { useOptionalMessageInputContext } from '@/components/Composer';
import { showErrorToast } from '@/components/kit';
import { t } from '@/lib/i18n';

// "Ask Corvessa" on a selected passage: the passage goes into this view's composer, replacing its text (the rich
// editor may refuse, e.g. when the text is too long). Views without a composer offer no handler.
export function useAskCorvessa(): ((selectedText: string) => void) | undefined {
  const composer = useOptionalMessageInputContext();
  return React.useMemo(() => {
    if (!composer) return undefined;
    return (selectedText: string) => {
      const rich = composer.richInputRef.current;
      let inserted = false;
      if (rich?.replaceText) {
        inserted = rich.replaceText(selectedText);
      } else if (composer.plainInputRef.current) {
        composer.setMessage(selectedText);
        inserted = true;
      }
      if (!inserted) {
        showErrorToast(t('chats:messageContent.couldNotInsertSelection', 'Could not insert selection. Please try again when the composer is ready.'));
        return;
      }
      composer.focusInput();
    };
  }, [composer]);
}
