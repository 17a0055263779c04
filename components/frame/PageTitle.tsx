import Head from 'expo-router/head';

import { formatDocumentTitle } from '@/lib/routes';

// Sets the document title from a translated page name.
export function PageTitle({ name }: { name: string }) {
  return (
    <Head>
      <title>{formatDocumentTitle(name)}</title>
    </Head>
  );
}
