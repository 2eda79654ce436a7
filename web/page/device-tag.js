// The device's tag: eight random base-36 characters, made once on this
// device and kept with the names of those who practise here (the store
// "namn"), so that the class page tells two pupils of one name on two
// devices apart. It is no secret and says nothing of the pupil or the
// device: it is drawn at random, not derived from anything.

import { STORES, inTransaction, tellChanged } from './kept.js';
import { checkName, checkNameRecord } from './schema.js';

function newTag() {
  const bytes = crypto.getRandomValues(new Uint8Array(8));
  return Array.from(bytes, (byte) => (byte % 36).toString(36)).join('');
}

// The tag of this device, kept with `name` (made now if no name here has
// one yet); '' when nothing can be kept, and the hand-in then says the
// device is unknown.
export async function deviceTagFor(name) {
  const named = checkName(name);
  if (named === null) return '';
  try {
    const kept = await inTransaction([STORES.names], 'readwrite', (stores) => {
      const said = { tag: '' };
      const store = stores[STORES.names];
      store.getAll().onsuccess = (event) => {
        const records = event.target.result.map(checkNameRecord).filter(Boolean);
        const own = records.find((record) => record.name === named);
        said.tag = own?.device ?? records.find((record) => record.device)?.device ?? newTag();
        if (own?.device !== said.tag) store.put({ name: named, device: said.tag }, named);
      };
      return said;
    });
    tellChanged(STORES.names);
    return kept.tag;
  } catch {
    return '';
  }
}
