// The bridge scripts (shell/core/bridge/*.js) as Linux runs them, in Chromium: the shell's end in a script
// world of its own with a stand-in for WebKit's message handler, the page's end in the page's world. The
// "painted" signal, calls crossing between the worlds, the shell's bounds on both sides, and what a page
// sees of it all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { startBrowser, suiteDir } from './support/harness.mjs';

const bridgeDir = path.resolve(suiteDir, '../../shell/core/bridge');
const source = (name) => fs.readFileSync(path.join(bridgeDir, `${name}.js`), 'utf8');
const [shellEnd, bounds, pageEnd, crossing] = ['bridge', 'bridge_bounds', 'bridge_page', 'bridge_crossing'].map(source);
const key = '0123456789abcdef0123456789abcdef';
const pageUrl = 'http://lumetra.test/app.html';
const shellWorld = 'lumetra';

// The two scripts as shell/core/bridge/page_scripts.cpp puts them together for Linux.
const shellScript = '(function (bridgeKey, transportName) {\n'
  + `const bounds = (${bounds})();\n(${crossing}).answer(bounds, (${shellEnd})(bridgeKey, transportName));\n`
  + `})(${JSON.stringify(key)}, "webkit");`;
const pageScript = '(function (addMembers) {\nif (Object.prototype.hasOwnProperty.call(window, "lumetra")) return;\n'
  + `const bounds = (${bounds})();\n(${pageEnd})(bounds, (${crossing}).forward(bounds), addMembers);\n})(null);`;

const tooDeep = 'invalid args for command greet: JSON nested deeper than 128 levels';
const tooLarge = 'invalid args for command greet: message larger than 8 MiB';

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs in the shell's world before the bridge: WebKit's message handler, recording every text the bridge
// posts and every message in them (as the shell reads them; text that is no JSON gets no answer). Calls
// are answered a moment later with the text of their payload's `n`, as the shell answers, with the call's
// id; the handler counts the calls it holds. The document is a window's own, as the shell says of its windows'
// documents (a pop-up's it never does).
function standInHandler() {
  window.lumetraOwnDocument = true;
  window.__texts = [];
  window.__posted = [];
  window.__held = 0;
  window.__mostHeld = 0;
  const postMessage = (text) => {
    window.__texts.push(text);
    let message;
    try {
      message = JSON.parse(text);
    } catch {
      return Promise.resolve(undefined);
    }
    window.__posted.push(message);
    if ('signal' in message) return Promise.resolve(undefined);
    window.__held += 1;
    window.__mostHeld = Math.max(window.__mostHeld, window.__held);
    return new Promise((answer) => setTimeout(() => {
      window.__held -= 1;
      answer(JSON.stringify({ id: message.id, ok: message.payload ? message.payload.n : message.bytes.length }));
    }, 0));
  };
  window.webkit = { messageHandlers: { lumetra: { postMessage } } };
}

// Runs in the shell's world before the bridge, when a test drives the document's visibility as the engine
// would: window.__visibility(state) sets what the bridge reads and, unless `quietly`, tells the bridge's
// listeners with a trusted event. The headless browser keeps every page visible.
function standInVisibility() {
  let state = 'visible';
  const listeners = [];
  const add = EventTarget.prototype.addEventListener;
  Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => state });
  EventTarget.prototype.addEventListener = function (type, listener, options) {
    if (this === document && type === 'visibilitychange') listeners.push(listener);
    return add.call(this, type, listener, options);
  };
  window.__visibility = (next, quietly = false) => {
    state = next;
    if (!quietly) for (const listener of listeners) listener({ type: 'visibilitychange', isTrusted: true });
  };
}

// A value nested `levels` deep, for the page's calls.
const nestedHelper = `function nested(levels) {
  let value = { n: 0 };
  for (let level = 1; level < levels; level += 1) value = { n: 0, inner: value };
  return value;
}`;

async function open(script = '', { drivenVisibility = false, popUp = false } = {}) {
  const context = await browser.newContext();
  const body = `<!DOCTYPE html><html><body><p>page</p><script>${nestedHelper}\n${script}</script></body></html>`;
  await context.route('**/*', (route) =>
    route.request().url() === pageUrl
      ? route.fulfill({ status: 200, contentType: 'text/html', body })
      : route.abort('internetdisconnected'));
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Page.enable');
  const standIns = [standInHandler, ...(drivenVisibility ? [standInVisibility] : [])].map((f) => `(${f})();`);
  if (popUp) standIns.push('delete window.lumetraOwnDocument;');
  for (const source of [...standIns, shellScript]) {
    await cdp.send('Page.addScriptToEvaluateOnNewDocument', { source, worldName: shellWorld });
  }
  await page.addInitScript({ content: pageScript });
  await page.goto(pageUrl, { waitUntil: 'load' });
  // Frames run on their own in the headless browser: give the two frames after load, and more, time.
  await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
  // What the shell's world holds (the same world: Chromium keeps one per name and frame).
  const inShellWorld = async (expression) => {
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const { executionContextId } = await cdp.send('Page.createIsolatedWorld',
      { frameId: frameTree.frame.id, worldName: shellWorld });
    const { result } = await cdp.send('Runtime.evaluate',
      { expression, contextId: executionContextId, returnByValue: true, awaitPromise: true });
    return result.value;
  };
  const posted = () => inShellWorld('window.__posted');
  // The shell reads a message that names a command as a call, and drops it if it also names a signal.
  const signals = async () => (await posted()).filter((m) => 'signal' in m && !('cmd' in m));
  const calls = async () => (await posted()).filter((m) => 'cmd' in m);
  const texts = () => inShellWorld('window.__texts');
  return { context, page, inShellWorld, posted, signals, calls, texts };
}

// `check` with a page open on `script`, closed afterwards whatever happens.
async function withPage(script, check, options) {
  const opened = await open(script, options);
  try {
    await check(opened);
  } finally {
    await opened.context.close();
  }
}

test('a visible page signals "painted" once its document has loaded, with the key and nothing else', async () => {
  await withPage('', async ({ page, signals }) => {
    assert.equal(await page.evaluate(() => document.visibilityState), 'visible');
    assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
  });
});

test('the shell, and only the shell, can ask a page that has loaded for another "painted" signal', async () => {
  await withPage('', async ({ page, inShellWorld, signals }) => {
    assert.equal(await page.evaluate(() => typeof window.lumetraSignalPaintedAgain), 'undefined');
    await inShellWorld('window.lumetraSignalPaintedAgain()');
    await page.evaluate(() => new Promise((done) => setTimeout(done, 500)));
    assert.deepEqual(await signals(), [{ key, signal: 'painted' }, { key, signal: 'painted' }]);
  });
});

test('asked again while the move has the document hidden, a page signals once it is visible again', async (t) => {
  // The engine may make the document visible again without first telling the page it was hidden.
  for (const { name, hide } of [
    { name: 'told of both changes', hide: 'window.__visibility("hidden")' },
    { name: 'never told it was hidden', hide: 'window.__visibility("hidden", true)' },
  ]) {
    await t.test(name, () => withPage('', async ({ page, inShellWorld, signals }) => {
      const settle = () => page.evaluate(() => new Promise((done) => setTimeout(done, 300)));
      await inShellWorld(`${hide}; window.lumetraSignalPaintedAgain()`);
      await settle();
      assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
      await inShellWorld('window.__visibility("visible")');
      await settle();
      assert.deepEqual(await signals(), [{ key, signal: 'painted' }, { key, signal: 'painted' }]);
    }, { drivenVisibility: true }));
  }
});

test("a document the shell has not called its window's own posts nothing until it does, and then all in order", async () => {
  // WebKit runs a window's scripts in its pop-ups too and hands what they post to the window's handler.
  const script = "window.__answers = Promise.all([1, 2, 3].map((n) => window.lumetra.core.invoke('greet', { n })));";
  await withPage(script, async ({ page, inShellWorld, posted }) => {
    assert.deepEqual(await posted(), []);
    assert.equal(await page.evaluate(() => typeof window.lumetraOwnWindow), 'undefined');
    await inShellWorld('window.lumetraOwnDocument = true; window.lumetraOwnWindow()');
    assert.deepEqual(await page.evaluate(() => window.__answers), [1, 2, 3]);
    assert.deepEqual((await posted()).map((m) => m.signal ?? m.payload.n), [1, 2, 3, 'painted']);
  }, { popUp: true });
});

test('a page cannot make the bridge send another "painted" signal', async (t) => {
  const attempts = [
    {
      name: 'fake visibility changes',
      script: `
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
        document.dispatchEvent(new Event('visibilitychange'));
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'visible' });
        document.dispatchEvent(new Event('visibilitychange'));`,
    },
    {
      name: 'replaced prototype getter, frames and listeners',
      script: `
        let state = 'hidden';
        Object.defineProperty(Document.prototype, 'visibilityState', { configurable: true, get: () => state });
        window.requestAnimationFrame = (callback) => { callback(0); return 1; };
        const listen = EventTarget.prototype.addEventListener;
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          listen.call(this, type, listener, options);
          if (type === 'visibilitychange') listener(new Event(type));
        };
        document.dispatchEvent(new Event('visibilitychange'));
        state = 'visible';
        document.dispatchEvent(new Event('visibilitychange'));
        document.dispatchEvent(new Event('DOMContentLoaded'));
        window.dispatchEvent(new Event('load'));`,
    },
    {
      name: 'a call that carries a signal',
      script: `
        window.lumetra.core.invoke('painted', { signal: 'painted', key: ${JSON.stringify(key)} });
        window.lumetra.core.invoke('signal', {});`,
    },
    {
      name: "signals dispatched across to the shell's world",
      script: `
        for (const detail of ['{"id":1,"signal":"painted"}', '{"id":2,"cmd":"x","signal":"painted"}',
                              { id: 3, signal: 'painted' }, '{"signal":"painted","key":""}']) {
          document.dispatchEvent(new CustomEvent('lumetra-call', { detail }));
        }`,
    },
  ];
  for (const { name, script } of attempts) {
    await t.test(name, async () => {
      await withPage(`window.addEventListener('load', () => { ${script} });`, async ({ page, signals, calls }) => {
        assert.deepEqual(await signals(), [{ key, signal: 'painted' }]);
        // Nothing the bridge exposes sends a signal: whatever it sends for the page names a command.
        const posted = await calls();
        assert.ok(posted.every((m) => typeof m.cmd === 'string'), JSON.stringify(posted));
        assert.deepEqual(Object.keys(await page.evaluate(() => window.lumetra.core)), ['invoke']);
      });
    });
  }
});

test('calls made all at once reach the shell a few at a time, and each gets its own answer', async () => {
  await withPage('', async ({ page, inShellWorld }) => {
    const inOrder = await page.evaluate(async () => {
      const calls = Array.from({ length: 5000 }, (_, n) => window.lumetra.core.invoke('greet', { n }));
      const answers = await Promise.all(calls);
      return answers.every((answer, n) => answer === n);
    });
    assert.equal(inOrder, true);
    assert.deepEqual(await inShellWorld('[window.__posted.length, window.__mostHeld]'), [5001, 64]);
  });
});

// The crossing sends every call, and every answer, in one event that it keeps: a call made from a listener
// of the page's while one of those is on its way must still cross, and be answered.
test("calls made from the page's own listeners while a call or an answer crosses are answered", async () => {
  await withPage('', async ({ page }) => {
    const answers = await page.evaluate(async () => {
      const made = [];
      for (const type of ['lumetra-call', 'lumetra-answer']) {
        let once = true;
        document.addEventListener(type, () => {
          if (once) {
            once = false;
            made.push(window.lumetra.core.invoke('greet', { n: made.length + 10 }));
          }
        });
      }
      const first = await window.lumetra.core.invoke('greet', { n: 1 });
      return [first, ...(await Promise.all(made))];
    });
    assert.deepEqual(answers, [1, 10, 11]);
  });
});

test("a call over the shell's bounds is refused in the page's world, before it crosses", async (t) => {
  // The call itself is the first level: a payload nested 127 deep makes a message 128 deep.
  const cases = [
    { name: 'nested to the bound', payload: 'nested(127)', answer: { ok: 0 } },
    { name: 'nested one level over', payload: 'nested(128)', answer: { err: tooDeep } },
    { name: 'nested 100,000 levels', payload: 'nested(100000)', answer: { err: tooDeep } },
    { name: 'a cycle', payload: '(() => { const p = { n: 0 }; p.self = p; return p; })()', answer: { err: tooDeep } },
    { name: 'a 1 MiB name', payload: '({ n: 0, name: "x".repeat(1 << 20) })', answer: { ok: 0 } },
    { name: 'a name over 8 MiB', payload: '({ n: 0, name: "x".repeat((8 << 20) + 1) })', answer: { err: tooLarge } },
    // Counted within the bound, but its text (six characters for each of these) is over it.
    { name: 'text over 8 MiB', payload: '({ n: 0, name: "\\u0001".repeat(2 << 20) })', answer: { err: tooLarge } },
    { name: 'bytes', payload: 'new Uint8Array([1, 2, 3, 4]).subarray(1)', answer: { ok: 4 } },
    { name: 'bytes whose text is over 8 MiB', payload: 'new Uint8Array((6 << 20) + 1)', answer: { err: tooLarge } },
  ];
  for (const { name, payload, answer } of cases) {
    await t.test(name, async () => {
      await withPage('', async ({ page, calls }) => {
        const crossed = await page.evaluate(async (source) => {
          let count = 0;
          document.addEventListener('lumetra-call', () => { count += 1; });
          const args = eval(source);
          try {
            return { ok: await window.lumetra.core.invoke('greet', args), count };
          } catch (error) {
            return { err: String(error), count };
          }
        }, payload);
        const sent = 'ok' in answer ? 1 : 0;
        assert.deepEqual(crossed, { ...answer, count: sent });
        const posted = await calls();
        assert.equal(posted.length, sent);
        if (sent) assert.equal(posted[0].key, key);
        if (name === 'bytes') assert.equal(posted[0].bytes, 'AgME');
      });
    });
  }
});

test("whatever a page dispatches to the shell's world goes to the shell behind the key only if it begins as a call",
  async (t) => {
    const text = (call) => `JSON.stringify(${call})`;
    const cases = [
      // Dropped in the shell's world, unsent and unanswered.
      { name: 'an object, not text', detail: '({ id: 7, cmd: "greet", payload: { n: 0 } })' },
      { name: 'no detail', detail: 'undefined' },
      { name: 'text that is no JSON', detail: '"{\\"id\\":7,"' },
      { name: 'JSON that is no object', detail: '"[7, \\"greet\\", {}]"' },
      ...[
        ['no id', '{ cmd: "greet", payload: {} }'],
        ['id 0', '{ id: 0, cmd: "greet", payload: {} }'],
        ['id 1.5', '{ id: 1.5, cmd: "greet", payload: {} }'],
        ['id as text', '{ id: "7", cmd: "greet", payload: {} }'],
        ['id past what a number holds exactly', '{ id: 2 ** 64, cmd: "greet", payload: {} }'],
        ['command after the payload', '{ id: 7, payload: {}, cmd: "greet" }'],
        ['command no text', '{ id: 7, cmd: 5, payload: {} }'],
        ['a signal', '{ id: 7, signal: "painted" }'],
      ].map(([name, call]) => ({ name, detail: text(call) })),
      { name: 'text over 8 MiB', detail: text('{ id: 7, cmd: "greet", payload: { name: "x".repeat(8 << 20) } }') },
      // Sent with the key in front and the page's text after it as it was: the shell reads and checks it.
      ...[
        ['a call within the bounds', '{ id: 7, cmd: "greet", payload: { n: 0 } }', [{ id: 7, ok: 0 }]],
        ['a key of its own', `{ id: 7, cmd: "greet", payload: { n: 0 }, key: "${'0'.repeat(32)}" }`],
        ['a signal besides', '{ id: 7, cmd: "greet", payload: { n: 0 }, signal: "painted" }'],
        ['nested 10,000 levels', '{ id: 7, cmd: "greet", payload: nested(10000) }'],
        ['a name that with the key is over 8 MiB', '{ id: 7, cmd: "greet", payload: { name: "x".repeat((8 << 20) - 50) } }'],
      ].map(([name, call, answers]) => ({ name, detail: text(call), sent: true, answers })),
      { name: 'text that is no JSON after its beginning', detail: '\'{"id":7,"cmd":"greet",\'', sent: true },
    ];
    for (const { name, detail, sent, answers } of cases) {
      await t.test(name, async () => {
        await withPage('', async ({ page, texts }) => {
          const { got, dispatched } = await page.evaluate(async (source) => {
            const answers = [];
            document.addEventListener('lumetra-answer', (event) => answers.push(JSON.parse(event.detail)));
            const detail = eval(source);
            document.dispatchEvent(new CustomEvent('lumetra-call', { detail }));
            await new Promise((done) => setTimeout(done, 200));
            return { got: answers, dispatched: typeof detail === 'string' && detail.length < 1e6 ? detail : null };
          }, detail);
          const ownSignal = JSON.stringify({ key, signal: 'painted' });
          const posted = (await texts()).filter((posting) => posting !== ownSignal);
          if (!sent) {
            assert.deepEqual(posted, []);
            assert.deepEqual(got, []);
          } else {
            assert.equal(posted.length, 1);
            const prefix = `{"key":"${key}",`;
            assert.ok(posted[0].startsWith(prefix), posted[0].slice(0, 60));
            if (answers) assert.deepEqual(got, answers);
            if (dispatched !== null) assert.equal(posted[0], prefix + dispatched.slice(1));
          }
        });
      });
    }
  });

test("the page's world has neither the key nor the engine's channel", async () => {
  await withPage('', async ({ page, calls }) => {
    const seen = await page.evaluate(async () => {
      const details = [];
      for (const type of ['lumetra-call', 'lumetra-answer']) {
        document.addEventListener(type, (event) => details.push(JSON.stringify(event.detail)));
      }
      await window.lumetra.core.invoke('greet', { n: 1 });
      await window.lumetra.core.invoke('greet', new Uint8Array(3));
      const refused = await window.lumetra.core.invoke('greet', { n: 'x'.repeat(9 << 20) }).catch(String);
      return {
        channel: typeof window.webkit,
        refused,
        texts: [...details, document.documentElement.outerHTML, String(window.lumetra.core.invoke),
                ...Object.getOwnPropertyNames(window).map((name) => {
                  try { return String(window[name]); } catch { return ''; }
                })],
      };
    });
    assert.equal(seen.channel, 'undefined');
    assert.equal(seen.refused, tooLarge);
    assert.ok(seen.texts.length > 4);
    assert.deepEqual(seen.texts.filter((text) => text.includes(key)), []);
    // The calls did go out, with the key.
    assert.deepEqual((await calls()).map((m) => m.key), [key, key]);
  });
});
