// Renders the installer page's screens at the installer's content size (820 x 540) to PNG
// files, each as it shows by default (<screen>.png) and in a dark Windows contrast theme
// (forced-<screen>.png): node tests/page/preview.mjs <output folder>
// Needs ZORDELO_FILL_PAGE (see harness.mjs); scripts/preview-page.sh sets everything up.
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, openPage } from './harness.mjs';
import { LOCATION, SCREENS, showScreen } from './screens.mjs';

const outDir = path.resolve(process.argv[2] ?? 'build/page-preview');
mkdirSync(outDir, { recursive: true });

const looks = [
  ['', {}],
  ['forced-', { forcedColors: 'active', colorScheme: 'dark' }],
];

const browser = await launchBrowser();
try {
  for (const [prefix, media] of looks) {
    for (const name of Object.keys(SCREENS)) {
      const view = await openPage(browser, LOCATION, { media });
      await showScreen(view.page, name);
      const file = path.join(outDir, `${prefix}${name}.png`);
      await view.page.screenshot({ path: file });
      console.log(file);
      await view.close();
    }
  }
} finally {
  await browser.close();
}
