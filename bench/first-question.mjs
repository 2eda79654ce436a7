// The two waits a pupil feels, measured in a fresh tab of BROWSER on the
// site at ORIGIN, in milliseconds.

// "Starta" once the chooser has fetched what the drill needs, to the first
// question.
export async function fromStart(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => window.mulboTest.drillLoaded === true, { polling: 5 });
  await page.click('[id="more-a"]');
  const clicked = await page.evaluate(() => {
    const at = performance.now();
    document.getElementById('start').click();
    return at;
  });
  await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
  const shown = (await page.evaluate(() => window.mulboTest.firstQuestionAt)) - clicked;
  await page.close();
  return shown;
}

// A link (?-a+-m) to its first question, from the start of navigation.
export async function fromLink(browser, origin) {
  const page = await browser.newPage();
  await page.goto(`${origin}/index.html?-a+-m`);
  await page.waitForFunction(() => window.mulboTest.firstQuestionAt !== null, { polling: 5 });
  const shown = await page.evaluate(() => window.mulboTest.firstQuestionAt);
  await page.close();
  return shown;
}
