// What the two pages keep and take in, checked before it is used: a drill
// in "Mina framsteg", a name of someone who practises on this device, a
// pupil's result in the class, and a copy file holding them. Each check
// takes a value of unknown origin (storage, a link, a file) and gives the
// record in its one shape, or null when it is not one. Nothing here
// touches storage or the page.
//
// SCHEMA is the version of these shapes: records written carry it as `v`,
// a copy file as `version`. A record without `v` is of the shape the page
// has always written, and is read as version 1. A result's and a name's
// device tag is a field added to version 1: a page that does not know it
// reads the rest as before (and leaves the record where it is), and a
// record without it is of an unknown device.

import { KINDS, factOfCode, gridOf, tableOfSwitch } from './facts.js';

export const SCHEMA = 1;

// Dates: not before the program's web page existed, nor more than a day
// ahead of this device's clock (two devices' clocks may differ a little).
const EARLIEST = Date.UTC(2020, 0, 1);
const DAY = 24 * 60 * 60 * 1000;
export const dateInRange = (at) => Number.isSafeInteger(at) && at >= EARLIEST && at <= Date.now() + DAY;

export const MOST_NAME = 40; // characters, as the name field allows
export const MOST_ARGS = 200; // characters of a command line
export const MOST_RATE = 99999; // answers per minute (a machine answering at once reaches thousands)
export const MOST_WRONGS = 31; // as the hand-in packs them
export const MOST_DRILLS = 1000; // per pupil in "Mina framsteg"
export const MOST_RESULTS = 5000; // in a class
export const MOST_CLASSES = 100; // on one device

const isObject = (value) => typeof value === 'object' && value !== null && !Array.isArray(value);
const CONTROL = /[\u0000-\u001f\u007f-\u009f\u2028\u2029]/;

// A pupil's name or number: trimmed, 1 to 40 characters, no control
// characters. '' for "no name" only where `empty` allows it.
export function checkName(value, { empty = false } = {}) {
  if (typeof value !== 'string') return null;
  const name = value.trim();
  if (name === '') return empty ? '' : null;
  if ([...name].length > MOST_NAME || CONTROL.test(name)) return null;
  return name;
}

// The kinds of table a command line drills, as the catalogue has them
// ("-a" plus, "-a1" plus with tens, "/" as switch character too). Other
// switches ("-l", "-f...") drill nothing.
export function kindsOfArguments(args) {
  const kinds = [];
  for (const word of args.split(' ')) {
    const kind = tableOfSwitch(word)?.kind;
    if (kind && !kinds.includes(kind)) kinds.push(kind);
  }
  return kinds;
}

export function checkArguments(value) {
  if (typeof value !== 'string' || value.length > MOST_ARGS || CONTROL.test(value)) return null;
  return value.trim().split(/\s+/).filter((word) => word !== '').join(' ');
}

// A fact's code names a place of its kind's grid (division has no row 0:
// nothing is divided by 0).
export function factCodeInRange(code) {
  if (!Number.isInteger(code) || code < 0) return false;
  const { kind, row, column } = factOfCode(code);
  if (kind === undefined) return false;
  const { rows, columns } = gridOf(kind);
  return rows.includes(row) && columns.includes(column);
}

// One fact that needed more tries: { code, wrongs, listed }.
function checkFact(value) {
  if (!isObject(value) || !factCodeInRange(value.code)) return null;
  if (!Number.isInteger(value.wrongs) || value.wrongs < 0 || value.wrongs > 1000) return null;
  if (typeof value.listed !== 'boolean') return null;
  if (value.wrongs === 0 && !value.listed) return null; // then it did not need more tries
  return { code: value.code, wrongs: value.wrongs, listed: value.listed };
}

// The facts of one drill or result: each at most once, each of a kind the
// command line drills (when it names any).
export function checkFacts(value, args) {
  if (!Array.isArray(value) || value.length > 1000) return null;
  const kinds = kindsOfArguments(args);
  const facts = [];
  const seen = new Set();
  for (const item of value) {
    const fact = checkFact(item);
    if (fact === null || seen.has(fact.code)) return null;
    if (kinds.length > 0 && !kinds.includes(factOfCode(fact.code).kind)) return null;
    seen.add(fact.code);
    facts.push(fact);
  }
  return facts;
}

const rateInRange = (rate) => Number.isInteger(rate) && rate >= 0 && rate <= MOST_RATE;
const versionOk = (value) => value.v === undefined || value.v === SCHEMA;

// A device's tag: eight random base-36 characters, made once on the
// pupil's device (device-tag.js) so that two pupils of one name on two
// devices are told apart. Nothing personal, no secret. '' for a result
// of an unknown device (a link made before the tag).
const DEVICE_TAG = /^[0-9a-z]{8}$/;
export function checkDevice(value) {
  if (value === undefined || value === '') return '';
  return typeof value === 'string' && DEVICE_TAG.test(value) ? value : null;
}

// A name of someone who practises here, as kept: { name, device } with
// the device's tag where one has been made ('' where not).
export function checkNameRecord(value) {
  const name = checkName(value?.name);
  const device = checkDevice(value?.device);
  if (name === null || device === null) return null;
  return device === '' ? { name } : { name, device };
}

// A drill of "Mina framsteg": { v, pupil, at, args, rate, ended, kinds, facts }.
// `pupil` is '' for a drill kept without a name (as all were before names).
export function checkDrill(value) {
  if (!isObject(value) || !versionOk(value) || !dateInRange(value.at)) return null;
  const pupil = checkName(value.pupil ?? '', { empty: true });
  const args = Array.isArray(value.args) && value.args.every((word) => typeof word === 'string')
    ? checkArguments(value.args.join(' ')) : null;
  if (pupil === null || args === null || !rateInRange(value.rate)) return null;
  if (value.ended !== 'done' && value.ended !== 'escape') return null;
  if (!Array.isArray(value.kinds) || value.kinds.length === 0 || value.kinds.length > KINDS.length ||
      !value.kinds.every((kind) => KINDS.includes(kind)) || new Set(value.kinds).size !== value.kinds.length) return null;
  const facts = checkFacts(value.facts, '');
  if (facts === null || !facts.every((fact) => value.kinds.includes(factOfCode(fact.code).kind))) return null;
  return { v: SCHEMA, pupil, at: value.at, args: args === '' ? [] : args.split(' '), rate: value.rate,
    ended: value.ended, kinds: [...value.kinds], facts };
}

// A pupil's result in the class: { v, name, device, at, args, rate, facts },
// its date to the minute as handed in, `device` '' where it is unknown.
export function checkResult(value) {
  if (!isObject(value) || !versionOk(value)) return null;
  const name = checkName(value.name);
  const device = checkDevice(value.device);
  const args = checkArguments(value.args);
  if (name === null || device === null || args === null || !rateInRange(value.rate)) return null;
  if (!dateInRange(value.at) || value.at % 60000 !== 0) return null;
  const facts = checkFacts(value.facts, args);
  if (facts === null) return null;
  return { v: SCHEMA, name, device, at: value.at, args, rate: value.rate, facts };
}

// The key a result is kept under: the same result however it was written
// (a name escaped otherwise, a rate "05"), the facts in code order, and
// the device's tag where it is known (a result of an unknown device keeps
// the key it has always had).
export function resultKey({ name, device = '', at, args, rate, facts }) {
  const sorted = [...facts].sort((one, other) => one.code - other.code)
    .map(({ code, wrongs, listed }) => `${code}:${wrongs}:${listed ? 1 : 0}`);
  return JSON.stringify(device === '' ? [name, at, args, rate, sorted] : [name, at, args, rate, sorted, device]);
}

// ---- The teacher's classes ---------------------------------------------------------
// The first class is the one every result kept before there were classes
// belongs to: its id is '' and its results carry no `klass`. Every other
// class has an id of eight random base-36 characters, made when it is made
// and never changed (a class renamed keeps its id and its results).

export const FIRST_CLASS = '';
export const FIRST_CLASS_NAME = 'Min klass';
const CLASS_ID = /^[0-9a-z]{8}$/;
export const checkClassId = (value) => (value === FIRST_CLASS || (typeof value === 'string' && CLASS_ID.test(value))
  ? value : null);

// A class's name, checked as a pupil's: trimmed, 1 to 40 characters, no
// control characters.
export const checkClassName = (value) => checkName(value);

// Two names of one class: "3a" is "3A" to a teacher.
export const sameClassName = (one, other) => one.toLocaleLowerCase('sv') === other.toLocaleLowerCase('sv');

// The list of classes as kept: { v, classes: [{ id, name }] }, each id and
// each name once, at most MOST_CLASSES. Gives the classes, or null.
export function checkClassList(value) {
  if (!isObject(value) || !versionOk(value) || !Array.isArray(value.classes) || value.classes.length > MOST_CLASSES) return null;
  const classes = [];
  for (const item of value.classes) {
    const id = checkClassId(item?.id);
    const name = checkClassName(item?.name);
    if (id === null || name === null) return null;
    if (classes.some((one) => one.id === id || sameClassName(one.name, name))) return null;
    classes.push({ id, name });
  }
  return classes;
}

// A result of a class as kept beside the first class's: the result with
// its class's id.
export function checkClassResult(value, id) {
  if (!isObject(value) || value.klass !== id || id === FIRST_CLASS) return null;
  const result = checkResult(value);
  return result && { ...result, klass: id };
}

// The key a result of a class is kept under: the first class's as it has
// always been, another class's its id beside the result's own key (so
// that one result can be in two classes, and once in each).
export const keptKey = (result, id) => (id === FIRST_CLASS ? resultKey(result) : [id, resultKey(result)]);

// The key a drill is kept under: its pupil and the moment it ended.
export const drillKey = ({ pupil, at }) => [pupil, at];

// A result as the pages show it: each fact with its kind, place and name.
// `id` is the key it is kept under in class `klass`.
export function shownResult(result, klass = FIRST_CLASS) {
  return { ...result, id: keptKey(result, klass),
    facts: result.facts.map((fact) => ({ ...factOfCode(fact.code), ...fact })) };
}

// ---- A copy file ------------------------------------------------------------------
// { format: "mulbo-kopia", version, saved, drills, names, lists, classes }:
// lists as { name, base64 }, classes as { name, results }, only where the
// teacher has kept a result or named a class. A file of the page before
// classes has `class` instead: the results of its one class.

export const COPY_FORMAT = 'mulbo-kopia';
export const MOST_COPY_BYTES = 20 * 1024 * 1024;

function checkList(value) {
  if (!isObject(value) || typeof value.name !== 'string' || typeof value.base64 !== 'string') return null;
  if (value.name === '' || value.name.length > 255 || /[/\\]/.test(value.name) || CONTROL.test(value.name) ||
      value.name === '.' || value.name === '..') return null;
  try {
    const text = atob(value.base64);
    return { name: value.name, bytes: Uint8Array.from(text, (character) => character.charCodeAt(0)) };
  } catch {
    return null;
  }
}

// The file's parts, each record checked: { drills, names, lists, results,
// classes, spoilt } with `results` those of a file without classes,
// `classes` as { name, results } (two of one name are one), and `spoilt`
// the number of records set aside (a class whose name cannot be read is
// one, with its results); null when the file is no copy of this
// program's (or of a newer version).
export function checkCopy(value) {
  if (!isObject(value) || value.format !== COPY_FORMAT || value.version !== SCHEMA) return null;
  const parts = { drills: [], names: [], lists: [], results: [], classes: [], spoilt: 0 };
  const each = (items, check, into) => {
    if (items === undefined) return true;
    if (!Array.isArray(items)) return false;
    for (const item of items) {
      const checked = check(item);
      if (checked === null) parts.spoilt++;
      else into.push(checked);
    }
    return true;
  };
  const ok = each(value.drills, checkDrill, parts.drills) && each(value.names, checkName, parts.names) &&
    each(value.lists, checkList, parts.lists) && each(value.class, checkResult, parts.results) &&
    each(value.classes, (item) => {
      const name = isObject(item) ? checkClassName(item.name) : null;
      if (name === null || (item.results !== undefined && !Array.isArray(item.results))) return null;
      let klass = parts.classes.find((one) => sameClassName(one.name, name));
      if (!klass) {
        if (parts.classes.length >= MOST_CLASSES) return null;
        klass = { name, results: [] };
        parts.classes.push(klass);
      }
      each(item.results, checkResult, klass.results);
      return klass;
    }, []);
  return ok ? parts : null;
}
