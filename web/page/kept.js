// Lists kept on this device in localStorage as JSON: the pupil's drills,
// the teacher's class. What cannot be read back (absent, spoilt, not a
// list) is an empty list.

export function keptList(key) {
  try {
    const list = JSON.parse(localStorage.getItem(key) ?? '[]');
    return Array.isArray(list) ? list : [];
  } catch {
    return [];
  }
}

// Throws as localStorage does when the storage is full or refused.
export function keepList(key, list) {
  localStorage.setItem(key, JSON.stringify(list));
}
