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

// How long after the pupil's first key a context may take to start running
// (Firefox's has taken up to 2.4 s) for a tone asked meanwhile still to be
// played once it runs.
const START_BOUND_MS = 3000;
const JUST_STARTED_SECONDS = 0.1;
let waiting = null; // the tone asked last while the context was starting

// Plays the tone asked last once `context` runs, if it does within the
// bound; a tone asked after it takes its place.
function playWhenRunning(context, frequency, milliseconds) {
  if (waiting) {
    waiting.frequency = frequency;
    waiting.milliseconds = milliseconds;
    return;
  }
  const tone = { frequency, milliseconds };
  waiting = tone;
  const done = () => {
    context.removeEventListener('statechange', started);
    clearTimeout(bound);
    if (waiting === tone) waiting = null;
  };
  const started = () => {
    if (context.state !== 'running') return;
    done();
    // A moment later: the first of a starting context's sound may not
    // reach the speaker whole.
    scheduleTone(context, tone.frequency, tone.milliseconds, context.currentTime + JUST_STARTED_SECONDS);
  };
  const bound = setTimeout(done, START_BOUND_MS);
  context.addEventListener('statechange', started);
}

// Resolves when the tone has been heard. Where the page may not play sound
// yet (no key pressed so far) or its context is still starting, when its
// time has passed: the drill goes on, and a starting context plays the
// tone as soon as it runs.
export function playTone(context, frequency, milliseconds) {
  const elapsed = new Promise((resolve) => setTimeout(resolve, milliseconds));
  if (!context || context.state === 'closed') return elapsed;
  if (context.state !== 'running') {
    playWhenRunning(context, frequency, milliseconds);
    return elapsed;
  }
  const oscillator = scheduleTone(context, frequency, milliseconds);
  const heard = new Promise((resolve) => { oscillator.onended = resolve; });
  // A context that stops running must not hold the drill up.
  const bound = new Promise((resolve) => setTimeout(resolve, milliseconds + 200));
  return Promise.race([heard, bound]);
}
