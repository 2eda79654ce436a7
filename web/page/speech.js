// The program's words read aloud in Swedish, for pupils who cannot read yet.

// "7+3= " is read as a sum: "7 plus 3?"; words mode reads as it stands.
export function spokenQuestion(text) {
  return spokenSum(text.replace(/[=?]\s*$/, '').trim()) + '?';
}

// "Fel. 7+3 är 10." the same way; "Rätt!" and "Försök igen." as they stand.
export const spokenVerdict = (text) => text.replace(/^Fel\. (.*) är /, (_, sum) => `Fel. ${spokenSum(sum)} är `);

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

function spokenSum(text) {
  const division = text.match(/^▐_(\d+)\/(\d+)_▌$/);
  if (division) return `${division[1]} heltalsdelat med ${division[2]}`;
  return text
    .replace(/^(\d+)\+(\d+)$/, '$1 plus $2')
    .replace(/^(\d+)-(\d+)$/, '$1 minus $2')
    .replace(/^(\d+)·(\d+)$/, '$1 gånger $2');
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
