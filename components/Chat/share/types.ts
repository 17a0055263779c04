// The people a picker offers and the people it has chosen.

export interface PeopleCandidate {
  userId?: string | null;
  email?: string | null;
  name: string;
  picture?: string | null;
  // Set for people from another workspace.
  workspaceName?: string | null;
  // Choosing them sends an invitation (no account here yet).
  invite?: boolean;
}

export interface PickedPerson {
  // The user id, else "email:" and the address: one entry per person.
  key: string;
  userId: string | null;
  email: string | null;
  name: string;
  picture?: string | null;
  invite: boolean;
  workspaceName?: string | null;
}

export function pickedFromCandidate(candidate: PeopleCandidate): PickedPerson {
  const email = candidate.email ? candidate.email.toLowerCase() : null;
  return {
    key: candidate.userId ? candidate.userId : `email:${email}`,
    userId: candidate.userId ?? null,
    email,
    name: candidate.name || email || '',
    picture: candidate.picture ?? null,
    invite: !!candidate.invite,
    workspaceName: candidate.workspaceName ?? null,
  };
}

export function pickedFromAddress(email: string, invite = true): PickedPerson {
  const address = email.toLowerCase();
  return { key: `email:${address}`, userId: null, email: address, name: address, picture: null, invite, workspaceName: null };
}
