// Debian's headless Chromium as every browser test here drives it: Playwright talks to it over a
// pipe, it runs on a fresh temporary profile, and the page it shows reaches nothing outside.

// Playwright loads only here: a relaying end (webview-end.mjs) that never launches a browser must
// start reading its socket at once, before the plug-in side's write-stall limit runs out.
export async function launchChromium() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
}

// Serves html() at url to every page of the context and refuses every other request. Returns the
// refused URLs, filled as they come.
export async function servePage(context, url, html) {
  const refused = [];
  await context.route('**/*', (route) => {
    const requested = route.request().url();
    if (requested === url) {
      return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html() });
    }
    refused.push(requested);
    return route.abort();
  });
  return refused;
}

// The page's uncaught errors and console errors, filled as they come.
export function collectErrors(page) {
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  return errors;
}
