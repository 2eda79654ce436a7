// The program's words read aloud in Swedish, for pupils who cannot read yet.

// The question event read from its operands: 7+3 as "7 plus 3?"; in words
// as it stands.
export const spokenQuestion = (question) => `${spokenSum(question)}?`;

// A wrong answer's verdict the same way, "Fel. 7 plus 3 är 10."; "Rätt!",
// "Försök igen." and verdicts in words as they stand.
export const spokenVerdict = (verdict) =>
  verdict.verdict === 'wrong' && !verdict.words ? `Fel. ${spokenSum(verdict)} är ${verdict.answer}.` : verdict.text;

// "Vill du skriva ut de tre frågor som du har svarat fel på\nfler gånger än
// du svarat rätt? [nj] " as one sentence, and the keys as words.
export const spokenOffer = (text) =>
  `${text.replace(/\s*\[nj\]\s*$/, '').replace(/\s+/g, ' ').trim()} Ja eller nej.`;

// "Bra!!!   Du klarade 12 frågor/minut.   ☻ ☺ ☻ ☺ ☻" without its faces.
export const spokenRate = (text) =>
  text
    .replace(/[☺☻]/g, '')
    .replace(/!+/g, '!')
    .replace(/\/minut/, ' per minut')
    .replace(/\s+/g, ' ')
    .trim();

export const spokenClosing = (text) => text.trim();

const SUMS = {
  '+': ({ a, b }) => `${a} plus ${b}`,
  '-': ({ a, b }) => `${a} minus ${b}`,
  f: ({ a, b }) => `${b} från ${a}`,
  x: ({ a, b }) => `${a} gånger ${b}`,
  '/': ({ a, b }) => `${a} heltalsdelat med ${b}`,
};
// A question in words (or of an operator not known here) is its own text
// without the closing "= " or "? ".
function spokenSum(question) {
  const sum = SUMS[question.op];
  return question.words || !sum ? question.text.replace(/[=?]\s*$/, '').trim() : sum(question);
}

// A Swedish voice of the device, or null where it has none.
export function swedishVoice() {
  if (!('speechSynthesis' in window)) return null;
  return speechSynthesis.getVoices().find((voice) => /^sv([-_]|$)/i.test(voice.lang)) ?? null;
}

// What is still queued, or being said, goes unsaid.
export function cancelSpeech() {
  if ('speechSynthesis' in window) speechSynthesis.cancel();
}

export function speak(text, voice) {
  const utterance = new SpeechSynthesisUtterance(text);
  utterance.lang = 'sv-SE';
  try {
    utterance.voice = voice;
  } catch {
    // a voice the browser did not make itself: the language chooses one
  }
  speechSynthesis.speak(utterance);
}
