// Shared set-up of the page tests and the preview: the filled installer page in headless
// Chromium, with the host's message bridge in place and every posted message recorded.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = process.env.ZORDELO_SOURCE ?? path.resolve(here, '..', '..');
export const chromiumPath = process.env.ZORDELO_CHROMIUM ?? '/usr/bin/chromium';

// The installer asks for a content area of 820 x 540 logical pixels.
export const viewport = { width: 820, height: 540 };

// The bridge that the host runs in every document before the page's own scripts.
export const BRIDGE =
  "Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> window.chrome.webview.postMessage(s) }) });";

// Stands in for the web view's own messaging: each posted message is kept with a snapshot of
// what the page showed at that moment.
const RECORDER = `(() => {
  const sent = [];
  Object.defineProperty(window, '__sent', { value: sent });
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage(s) {
      const on = document.querySelector('.page.on');
      sent.push({
        text: s,
        type: typeof s,
        screen: on ? on.id : null,
        pct: document.getElementById('pct')?.textContent,
        stat: document.getElementById('stat')?.textContent,
        tip: document.getElementById('tip')?.innerHTML,
        timer: typeof tipTimer !== 'undefined' && tipTimer !== null,
      });
    },
  };
})();`;

function fillPageTool() {
  const tool = process.env.ZORDELO_FILL_PAGE;
  if (!tool || !existsSync(tool)) {
    throw new Error(
      'ZORDELO_FILL_PAGE must name the fill_page tool of the host build ' +
        '(cmake --build build/host --target fill_page); got ' + JSON.stringify(tool));
  }
  return tool;
}

const workDir = mkdtempSync(path.join(tmpdir(), 'zordelo-page-'));
process.on('exit', () => rmSync(workDir, { recursive: true, force: true }));
let pageCount = 0;

// Fills the real template (or another one) with the real hero picture for a default location,
// by the same fill-in code that setup.exe runs, and returns the file URL of the page.
export function filledPage(defaultLocation, template = path.join(sourceDir, 'assets', 'page.html')) {
  const out = path.join(workDir, `page-${++pageCount}.html`);
  const r = spawnSync(
    fillPageTool(),
    [template, path.join(sourceDir, 'assets', 'hero.jpg'), defaultLocation, out],
    { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`fill_page failed (${r.status}): ${r.stderr}`);
  return pathToFileURL(out).href;
}

// One browser per test file; Playwright gives it a fresh temporary --user-data-dir.
export async function launchBrowser() {
  if (!existsSync(chromiumPath)) {
    throw new Error(`Chromium not found at ${chromiumPath} (Debian package "chromium")`);
  }
  return chromium.launch({
    executablePath: chromiumPath,
    headless: true, // passes --headless
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

// Opens the filled page in a new browser context. With `clock`, the page's timers run on a
// fake clock that the test moves forward (page.clock). `media` holds the user's display settings
// as the system hands them to the web view ({ forcedColors, colorScheme, reducedMotion }), and
// `template` another page template than the tree's.
export async function openPage(browser, defaultLocation, { clock = false, media = {}, template } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, ...media });
  const page = await context.newPage();
  if (clock) await page.clock.install({ time: 0 });
  await page.addInitScript({ content: RECORDER });
  await page.addInitScript({ content: BRIDGE });
  await page.goto(filledPage(defaultLocation, template));
  // A fake clock still runs with real time until paused; from here on only the test moves it.
  if (clock) await page.clock.pauseAt(60_000);
  return {
    page,
    close: () => context.close(),
    // All messages so far, as posted texts.
    async texts() {
      return (await page.evaluate(() => window.__sent)).map(m => m.text);
    },
    async records() {
      return page.evaluate(() => window.__sent);
    },
    async clear() {
      await page.evaluate(() => window.__sent.splice(0));
    },
  };
}

// Waits until every transition and animation that ends has ended: screen fade-ins, the bar's
// moves, the done ring. The endless sheen on the bar is left running.
export async function settleScreen(page) {
  await page.evaluate(async () => {
    const finite = document.getAnimations().filter(a => a.effect?.getTiming().iterations !== Infinity);
    await Promise.all(finite.map(a => a.finished.catch(() => {})));
  });
}

// The violations that axe-core finds on the page as it shows now, under the WCAG 2.0 and 2.1
// A and AA rules and axe's best practices, each as { id, targets }.
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
export async function axeViolations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScriptTag({ content: axeSource });
  return page.evaluate(() =>
    window.axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
      resultTypes: ['violations'],
    }).then(r => r.violations.map(v => ({ id: v.id, targets: v.nodes.map(n => n.target.join(' ')) }))));
}

// The pixels of an element's box, widened by margin on each side and cut to the window.
export async function picture(page, selector, margin = 0) {
  const b = await page.locator(selector).boundingBox();
  const x = Math.max(0, b.x - margin);
  const y = Math.max(0, b.y - margin);
  const width = Math.min(viewport.width, b.x + b.width + margin) - x;
  const height = Math.min(viewport.height, b.y + b.height + margin) - y;
  return page.screenshot({ clip: { x, y, width, height } });
}

// A PNG picture's pixels, decoded by the page's own canvas: { width, height, data } with data
// the RGBA bytes row by row, and at(x, y) giving [r, g, b].
export async function decodePng(page, png) {
  const { width, height, rgba } = await page.evaluate(async base64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + base64;
    await img.decode();
    const g = new OffscreenCanvas(img.width, img.height).getContext('2d');
    g.drawImage(img, 0, 0);
    const bytes = g.getImageData(0, 0, img.width, img.height).data;
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return { width: img.width, height: img.height, rgba: btoa(binary) };
  }, png.toString('base64'));
  const data = Buffer.from(rgba, 'base64');
  return { width, height, data, at: (x, y) => [...data.subarray(4 * (y * width + x), 4 * (y * width + x) + 3)] };
}

// Waits until the transitions of the given elements have ended.
export async function settle(page, selectors) {
  await page.evaluate(async sels => {
    const anims = sels.flatMap(s => document.querySelector(s).getAnimations().filter(a => a.effect?.getTiming().iterations !== Infinity));
    await Promise.all(anims.map(a => a.finished.catch(() => {})));
  }, selectors);
}
