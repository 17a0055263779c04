import React from 'react';

// "Expand" on a code block hands its code to whoever can show it larger: the room view provides this, so a block
// drawn anywhere else (no room to open a panel in) offers no Expand.

export type ExpandCode = (code: string, language: string) => void;

const CodeExpandContext = React.createContext<ExpandCode | null>(null);

export function CodeExpandProvider({ expand, children }: { expand: ExpandCode; children: React.ReactNode }) {
  return <CodeExpandContext.Provider value={expand}>{children}</CodeExpandContext.Provider>;
}

/** The handler for "Expand", or null where it is not offered (no room, or images disabled). */
export function useCodeExpand(withoutImages: boolean): ExpandCode | null {
  const expand = React.useContext(CodeExpandContext);
  return withoutImages ? null : expand;
}
