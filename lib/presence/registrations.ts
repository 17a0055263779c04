import { useCallback, useRef, useState } from 'react';

// Counted registrations per user id; the sorted id list changes only when a count goes 0 -> 1 or 1 -> 0.
export function useRegisteredIds() {
  const counts = useRef(new Map<string, number>());
  const [ids, setIds] = useState<string[]>([]);
  const publish = () => setIds([...counts.current.keys()].sort());
  const register = useCallback((userId: string): boolean => {
    const count = counts.current.get(userId) ?? 0;
    counts.current.set(userId, count + 1);
    if (count === 0) publish();
    return count > 0;
  }, []);
  const unregister = useCallback((userId: string) => {
    const count = counts.current.get(userId) ?? 0;
    if (count <= 1) {
      if (counts.current.delete(userId)) publish();
    } else counts.current.set(userId, count - 1);
  }, []);
  return { ids, register, unregister };
}
