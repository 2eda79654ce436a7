// The program's words read aloud in Swedish, for pupils who cannot read yet.

// "7+3= " is read as a sum: "7 plus 3?"; words mode reads as it stands.
export function spokenQuestion(text) {
  return spokenSum(text.replace(/[=?]\s*$/, '').trim()) + '?';
}

// "Fel. 7+3 är 10." the same way; "Rätt!" and "Försök igen." as they stand.
export const spokenVerdict = (text) => text.replace(/^Fel\. (.*) är /, (_, sum) => `Fel. ${spokenSum(sum)} är `);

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
