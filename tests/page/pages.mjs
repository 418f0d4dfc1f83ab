// One headless Chromium for a test file, started before its first test and closed after its
// last, and withPage(options, body), which runs body(view, page) with a freshly loaded page of
// its own and closes the page afterwards. options are openPage's, and `location`, the page's
// default location (else the file's).
import { after, before } from 'node:test';
import { launchBrowser, openPage } from './harness.mjs';

export function pagesForThisFile(defaultLocation) {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  return async function withPage(options, body) {
    const view = await openPage(browser, options.location ?? defaultLocation, options);
    try {
      await body(view, view.page);
    } finally {
      await view.close();
    }
  };
}
