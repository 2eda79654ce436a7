// Reading QR codes with the device's camera: the browser's own barcode
// detection where it has it, else the pinned decoder, loaded only then.

const LOOK_EVERY = 150; // ms between two looks at the camera's picture

async function findDetector() {
  if ('BarcodeDetector' in window) {
    try {
      const formats = await window.BarcodeDetector.getSupportedFormats();
      if (formats.includes('qr_code')) {
        const detector = new window.BarcodeDetector({ formats: ['qr_code'] });
        return { name: 'BarcodeDetector', detect: async (video) => (await detector.detect(video)).map((code) => code.rawValue) };
      }
    } catch {
      // no detector after all: the decoder reads the picture
    }
  }
  const { default: jsQR } = await import('./jsqr/jsqr.mjs');
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return {
    name: 'jsqr',
    detect: async (video) => {
      canvas.width = video.videoWidth;
      canvas.height = video.videoHeight;
      context.drawImage(video, 0, 0);
      const picture = context.getImageData(0, 0, canvas.width, canvas.height);
      const code = jsQR(picture.data, picture.width, picture.height, { inversionAttempts: 'attemptBoth' });
      return code ? [code.data] : [];
    },
  };
}

// Shows the camera in `video` and calls `found(text)` for each code seen;
// returns { stop, detector }. Throws when there is no camera or no
// permission to use it.
export async function startScanning(video, found) {
  const stream = await navigator.mediaDevices.getUserMedia({ video: { facingMode: 'environment' }, audio: false });
  let running = true;
  let timer = null;
  const stop = () => {
    running = false;
    clearTimeout(timer);
    for (const track of stream.getTracks()) track.stop();
    video.srcObject = null;
  };
  try {
    video.srcObject = stream;
    await video.play();
    const detector = await findDetector();
    const look = async () => {
      if (!running) return;
      if (video.readyState >= 2 && video.videoWidth > 0) {
        try {
          for (const text of await detector.detect(video)) found(text);
        } catch {
          // a picture that could not be read: the next one may be
        }
      }
      if (running) timer = setTimeout(look, LOOK_EVERY);
    };
    look();
    return { stop, detector: detector.name };
  } catch (error) {
    stop();
    throw error;
  }
}
