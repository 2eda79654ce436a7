// A pupil's result packed small, for a link's fragment or a QR code:
//
//     3.name.device.minute.command line.rate.count.facts.check
//
// the name and command line escaped, the device's tag (device-tag.js:
// eight base-36 characters, telling two pupils of one name on two devices
// apart), the minute of the drill in base 36,
// the number of facts that needed more tries, and per such fact three
// base-64 characters (its kind and place; how often it was wrong, 1 to 31,
// and whether it is still on the practice list). The check is six base-36
// characters over all before it, so that a link cut short or altered is
// refused. Links of versions 2 (the same without the device) and 1
// (without device, count and check) are still read, when they decode whole
// and every field is in range: their device is unknown.

import { factOfCode } from './facts.js';
import { checkResult, MOST_WRONGS } from './schema.js';

const DIGITS64 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';
const escapeField = (text) => encodeURIComponent(text).replace(/\./g, '%2E').replace(/%20/g, '+');
const unescapeField = (text) => decodeURIComponent(text.replace(/\+/g, '%20'));

// FNV-1a over the UTF-16 code units, as six base-36 digits.
export function checkOf(text) {
  let hash = 0x811c9dc5;
  for (let index = 0; index < text.length; index++) {
    hash ^= text.charCodeAt(index);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return (hash % 36 ** 6).toString(36).padStart(6, '0');
}

// A kind with many hard facts is packed whole instead: "~", its number, and
// for each of its 100 places one character ("A" for a fact that was not hard).
const DENSE_FROM = 34; // facts of one kind; three characters each cost more

function packFacts(facts) {
  const byKind = new Map();
  for (const fact of facts) {
    const kind = Math.floor(fact.code / 100);
    if (!byKind.has(kind)) byKind.set(kind, []);
    byKind.get(kind).push(fact);
  }
  const count = ({ wrongs, listed }) => DIGITS64[Math.min(Math.max(wrongs, 1), MOST_WRONGS) * 2 + (listed ? 1 : 0)];
  let packed = '';
  for (const [kind, kindFacts] of byKind) {
    if (kindFacts.length >= DENSE_FROM) {
      const places = Array(100).fill('A');
      for (const fact of kindFacts) places[fact.code % 100] = count(fact);
      packed += `~${DIGITS64[kind]}${places.join('')}`;
    } else {
      for (const fact of kindFacts) packed += DIGITS64[fact.code >> 6] + DIGITS64[fact.code & 63] + count(fact);
    }
  }
  return packed;
}

// The drill's own file name (-f) stays on the pupil's device.
const handedArguments = (args) => args.filter((word) => !/^[-/]f/.test(word));

// Without a device's tag (none could be kept), in version 2: the device unknown.
export function packResult({ name, device = '', at, args, rate, facts }) {
  const minute = Math.floor(at / 60000).toString(36);
  const rest = [minute, escapeField(handedArguments(args).join(' ')), String(Math.round(rate)), String(facts.length),
    packFacts(facts)];
  const body = (device === '' ? ['2', escapeField(name), ...rest] : ['3', escapeField(name), device, ...rest]).join('.');
  return `${body}.${checkOf(body)}`;
}

// The facts packed, or null when any part of them is not a fact.
function unpackFacts(packed) {
  const facts = [];
  const add = (code, count) => {
    if (factOfCode(code).kind === undefined || count < 2) return false;
    facts.push({ code, wrongs: count >> 1, listed: (count & 1) === 1 });
    return true;
  };
  let at = 0;
  while (at < packed.length) {
    if (packed[at] === '~') {
      const kind = DIGITS64.indexOf(packed[at + 1]);
      const places = packed.slice(at + 2, at + 102);
      if (kind < 0 || places.length !== 100) return null;
      for (let place = 0; place < 100; place++) {
        const count = DIGITS64.indexOf(places[place]);
        if (count < 0 || (count > 0 && !add(kind * 100 + place, count))) return null;
      }
      at += 102;
      continue;
    }
    if (at + 3 > packed.length) return null;
    const [high, low, count] = [...packed.slice(at, at + 3)].map((digit) => DIGITS64.indexOf(digit));
    if (!(high >= 0 && low >= 0 && count >= 0) || !add(high * 64 + low, count)) return null;
    at += 3;
  }
  return facts;
}

// The result a packed text holds, checked (schema.js) in every field, or
// null when it holds none.
export function unpackResult(packed) {
  if (typeof packed !== 'string' || packed.length > 4000) return null;
  const fields = packed.split('.');
  let name, minute, args, rate, packedFacts;
  let device = '';
  if (fields[0] === '1' && fields.length === 6) {
    [, name, minute, args, rate, packedFacts] = fields;
  } else if ((fields[0] === '2' && fields.length === 8) || (fields[0] === '3' && fields.length === 9)) {
    let count;
    if (fields[0] === '2') [, name, minute, args, rate, count, packedFacts] = fields;
    else [, name, device, minute, args, rate, count, packedFacts] = fields;
    if (checkOf(fields.slice(0, -1).join('.')) !== fields.at(-1) || !/^\d{1,4}$/.test(count)) return null;
    // A version 3 link without its tag is no link the page makes.
    if (fields[0] === '3' && device === '') return null;
    const facts = unpackFacts(packedFacts);
    if (facts === null || facts.length !== Number(count)) return null;
  } else {
    return null;
  }
  if (!/^[0-9a-z]{1,9}$/.test(minute) || !/^\d{1,5}$/.test(rate)) return null;
  const facts = unpackFacts(packedFacts);
  if (facts === null) return null;
  let decodedName, decodedArgs;
  try {
    decodedName = unescapeField(name);
    decodedArgs = unescapeField(args);
  } catch {
    return null;
  }
  return checkResult({ name: decodedName, device, at: parseInt(minute, 36) * 60000, args: decodedArgs, rate: Number(rate),
    facts });
}
