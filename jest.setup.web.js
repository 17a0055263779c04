// The CI machine runs every suite at once; a condition that holds within a second on a quiet machine
// may take several under that load. Waits still end as soon as their condition holds.
const { configure } = require('@testing-library/react');

configure({ asyncUtilTimeout: 5000 });
