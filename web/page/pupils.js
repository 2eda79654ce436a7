// Who handed each result in: a pupil is a name on one device (the
// device's tag the hand-in carries). Two pupils of one name on two devices
// are two pupils, told apart in words: "Ella, enhet A" and "Ella, enhet B",
// lettered in the order they first handed in, so that the words stay the
// same from week to week. A result of an unknown device (a link made
// before the tag) is the pupil of that name when there is only one; where
// there are several, it is a pupil of its own ("Ella, okänd enhet").

const letter = (index) => (index < 26 ? String.fromCharCode(65 + index) : String(index + 1));

// `results` (the whole class, as class-store.js gives it) each with
// `pupil`, the key of who handed it in, and `who`, that pupil in words.
export function withPupils(results) {
  const devices = new Map(); // name -> device -> the first moment it handed in
  for (const { name, device, at } of results) {
    if (!devices.has(name)) devices.set(name, new Map());
    const known = devices.get(name);
    if (device) known.set(device, Math.min(known.get(device) ?? Infinity, at));
  }
  const words = new Map(); // name -> device -> { pupil, who }
  for (const [name, known] of devices) {
    const ordered = [...known].sort((one, other) => one[1] - other[1] || (one[0] < other[0] ? -1 : 1));
    const own = new Map();
    if (ordered.length <= 1) {
      const pupil = JSON.stringify([name, ordered[0]?.[0] ?? '']);
      own.set('', { pupil, who: name });
      if (ordered.length === 1) own.set(ordered[0][0], { pupil, who: name });
    } else {
      ordered.forEach(([device], index) => own.set(device, { pupil: JSON.stringify([name, device]), who: `${name}, enhet ${letter(index)}` }));
      own.set('', { pupil: JSON.stringify([name, '']), who: `${name}, okänd enhet` });
    }
    words.set(name, own);
  }
  return results.map((result) => ({ ...result, ...words.get(result.name).get(result.device || '') }));
}
