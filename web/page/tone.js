// The program's two tones, played through Web Audio: a sine of `frequency`
// Hz for `milliseconds`, with 5 ms fades so that it does not click. The same
// code plays a tone live and renders it offline in the tests.

const VOLUME = 0.25;
const FADE_SECONDS = 0.005;

export function scheduleTone(context, frequency, milliseconds, start = context.currentTime) {
  const end = start + milliseconds / 1000;
  const oscillator = context.createOscillator();
  oscillator.type = 'sine';
  oscillator.frequency.value = frequency;
  const gain = context.createGain();
  gain.gain.setValueAtTime(0, start);
  gain.gain.linearRampToValueAtTime(VOLUME, start + FADE_SECONDS);
  gain.gain.setValueAtTime(VOLUME, end - FADE_SECONDS);
  gain.gain.linearRampToValueAtTime(0, end);
  oscillator.connect(gain).connect(context.destination);
  oscillator.start(start);
  oscillator.stop(end);
  return oscillator;
}

// Resolves when the tone has been heard; where the page may not play sound
// yet (no key pressed so far), when its time has passed.
export function playTone(context, frequency, milliseconds) {
  const elapsed = new Promise((resolve) => setTimeout(resolve, milliseconds));
  if (!context || context.state !== 'running') return elapsed;
  const oscillator = scheduleTone(context, frequency, milliseconds);
  const heard = new Promise((resolve) => { oscillator.onended = resolve; });
  // A context that stops running must not hold the drill up.
  const bound = new Promise((resolve) => setTimeout(resolve, milliseconds + 200));
  return Promise.race([heard, bound]);
}
