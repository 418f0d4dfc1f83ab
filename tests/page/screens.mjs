// The installer page's screens as a user meets them: each is what to do on a freshly loaded page
// to bring it up. The preview, the comparison of two page templates and the accessibility checks
// all look at these same states.
import { settleScreen } from './harness.mjs';

// A default location longer than the location field.
export const LOCATION = 'C:\\Users\\Ádám\\AppData\\Local\\Programs\\Zordelo';

export const SCREENS = {
  welcome: async () => {},
  'welcome-options': async page => {
    await page.click('#tg');
    await page.click('#c-start');
  },
  progress: async page => {
    await page.click('#go');
    await page.evaluate('progress(37,"Fájlok másolása…")');
  },
  done: async page => {
    await page.click('#go');
    await page.evaluate(`done(${JSON.stringify(LOCATION)})`);
  },
  error: async page => {
    await page.click('#go');
    await page.evaluate(
      'fail("Nem sikerült a kicsomagolás: C:\\\\Users\\\\Ádám\\\\AppData\\\\Local\\\\Programs\\\\Zordelo\\\\Zordelo.exe: ' +
        'Hozzáférés megtagadva. (os error 5)")');
  },
};

// Brings a freshly loaded page to the named screen and lets it come to rest, the same way each
// time: fade-ins, the bar's moves and the done ring finish, the endless sheen on the bar stands
// still half-way across, and the mouse rests where it hovers over nothing.
export async function showScreen(page, name) {
  await SCREENS[name](page);
  await settleScreen(page);
  await page.evaluate(() => {
    for (const a of document.getAnimations().filter(a => a.effect?.getTiming().iterations === Infinity)) {
      a.pause();
      a.currentTime = 650;
    }
  });
  await page.mouse.move(1, 300);
}
