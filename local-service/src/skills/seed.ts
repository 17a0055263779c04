// Skills every fresh service starts with: one from the platform and two of the seeded team.

export interface SeedSkill {
  owner_type: 'WORKSPACE' | 'PLATFORM';
  content: string;
  published: boolean;
}

export const SEED_SKILLS: SeedSkill[] = [
  {
    owner_type: 'PLATFORM',
    published: true,
    content: `---
name: meeting-notes
description: Turns a call transcript into decisions, owners and next steps
---

# Meeting notes

1. List the **decisions** made, one line each.
2. List the action items as \`owner — task — due date\`.
3. End with open questions nobody answered.
`,
  },
  {
    owner_type: 'WORKSPACE',
    published: true,
    content: `---
name: release-notes
description: Writes customer-facing release notes from merged changes
---

# Release notes

Group the changes under *New*, *Improved* and *Fixed*. Leave out internal refactors.
Keep each entry to one sentence a customer understands.
`,
  },
  {
    owner_type: 'WORKSPACE',
    published: false,
    content: `---
name: brand-voice
description: Northwind Studio's tone for public copy
---

# Brand voice

Write plainly and warmly. Prefer short sentences; avoid exclamation marks.
`,
  },
];
