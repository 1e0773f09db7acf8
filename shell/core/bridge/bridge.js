// The shell's end of the command bridge: this launch's key, the engine's message transport, the "painted"
// signal and the number of calls with the shell at a time. On Linux it runs in a script world of its own,
// where a page can neither read the key nor reach the transport; on Windows it runs in the page's world.
// Called once with the key and the name of the transport; returns send(call) and sendText(text) (below).
(function (bridgeKey, transportName) {
  "use strict";

  // The transports are captured now, before any page script can replace them. Each has `wrap`, which puts a
  // message in the form the transport carries, `call`, which sends one of those and waits for the shell's
  // answer, and `notify`, which sends a message that gets none.
  function webkitTransport() {
    const handler = window.webkit.messageHandlers.lumetra;
    const post = handler.postMessage.bind(handler);
    const encode = JSON.stringify;
    // WebKit gives a pop-up (its view related to its opener's) the opener's scripts and message handler, so
    // this runs in a pop-up too, and what it posted there would reach the shell as the opener's. Nothing goes
    // out until the shell has said that the document is one of its own windows': for each document that one
    // of them commits to, it sets lumetraOwnDocument and calls lumetraOwnWindow in this world, which only it
    // reaches, and never in a pop-up. Whichever comes first, this script or the shell's word, messages wait
    // for both, in order.
    let own = window.lumetraOwnDocument === true;
    const waiting = [];
    Object.defineProperty(window, "lumetraOwnWindow", {
      value: () => {
        if (own) {
          return;
        }
        own = true;
        for (const send of waiting) {
          send();
        }
        waiting.length = 0;
      },
    });
    function postOwn(message) {
      if (own) {
        return post(message);
      }
      return new Promise((settle, fail) => {
        waiting.push(() => {
          try {
            post(message).then(settle, fail);
          } catch (error) {
            fail(error);
          }
        });
      });
    }
    // Both ways a message is its JSON text, which the engine carries as one string: an object would be
    // taken apart into the UI process's script engine and put back together into text there, and its
    // answer the other way round. WebKit hands the answer's text back as the value of postMessage's
    // promise; a call that the shell drops comes back as undefined.
    return {
      wrap: encode,
      call: postOwn,
      notify: (message) => {
        postOwn(encode(message)).catch(() => {});
      },
    };
  }

  function webview2Transport() {
    const webview = window.chrome.webview;
    const post = webview.postMessage.bind(webview);
    const waiting = new Map();
    let nextId = 1;
    webview.addEventListener("message", (event) => {
      const answer = event.data;
      if (answer === null || typeof answer !== "object" || !waiting.has(answer.id)) {
        return;
      }
      const settle = waiting.get(answer.id);
      waiting.delete(answer.id);
      settle(answer);
    });
    return {
      wrap: (message) => message,
      call: (message) =>
        new Promise((settle) => {
          const id = nextId++;
          waiting.set(id, settle);
          post(Object.assign({ id }, message));
        }),
      notify: (message) => post(message),
    };
  }

  const transport = transportName === "webview2" ? webview2Transport() : webkitTransport();
  const post = transport.call;

  // "painted": two animation frames after the document became visible, the first frame with the page on
  // screen has been drawn. The shell holds a window back, or keeps another window over it, until then.
  // Everything it relies on is captured here, before the page's own scripts run, and nothing reachable
  // from the page can send it: a page cannot make the shell uncover a window early.
  (function watchPaint() {
    const callWith = Function.prototype.call;
    const nextFrame = callWith.bind(window.requestAnimationFrame, window);
    const listen = callWith.bind(EventTarget.prototype.addEventListener);
    const visibility = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "visibilityState").get);
    const readiness = callWith.bind(Object.getOwnPropertyDescriptor(Document.prototype, "readyState").get);
    // isTrusted is an own, unforgeable member of every event: a page cannot redefine it.
    const trusted = (event) => event.isTrusted === true;
    const doc = document;
    const signal = Object.freeze({ key: bridgeKey, signal: "painted" });
    const notify = transport.notify;
    let shown = false;
    // Loaded: parsed, with the styles that hold up its first paint. The "load" event would wait for every
    // image and font besides, however slow their hosts.
    let loaded = readiness(doc) !== "loading";

    function afterTwoFrames() {
      nextFrame(() => nextFrame(() => notify(signal)));
    }
    function onVisibility(event) {
      if (event && !trusted(event)) {
        return;
      }
      const visibleNow = visibility(doc) === "visible";
      if (visibleNow && !shown && loaded) {
        afterTwoFrames();
      }
      shown = visibleNow;
    }
    listen(doc, "visibilitychange", onVisibility);
    listen(doc, "DOMContentLoaded", (event) => {
      if (!trusted(event) || loaded) {
        return;
      }
      loaded = true;
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    });
    if (loaded) {
      shown = visibility(doc) === "visible";
      if (shown) {
        afterTwoFrames();
      }
    }
    // On Linux the shell asks again when it has moved the view into another window: a page that rendered
    // off screen meanwhile stays visible through the move, or is hidden and shown again too briefly for the
    // engine to tell it, and would never signal in the window it is now in. The ask usually finds the
    // document hidden by the move, and the engine may make it visible again without first telling the page
    // it was hidden (both "visibilitychange" events then read "visible"): the page then signals at the next
    // one. Only the shell's script world has this; on Windows the bridge shares its world with the page.
    if (transportName !== "webview2") {
      Object.defineProperty(window, "lumetraSignalPaintedAgain", {
        value: () => {
          if (!loaded) {
            return;
          }
          if (visibility(doc) === "visible") {
            afterTwoFrames();
          } else {
            shown = false;
          }
        },
      });
    }
  })();

  // Calls on their way to the shell, and calls waiting for one of those to be answered. However many calls
  // a page makes at once, only a few are with the shell at a time: the windows' drawing runs on the thread
  // that answers them and would otherwise wait behind all of them.
  const maxInFlight = 64;
  let inFlight = 0;
  // First in, first out: taken from `next` on, the taken part dropped now and then (shift() would copy the
  // whole queue at every call).
  let queued = [];
  let next = 0;

  // Hands `message` (as the transport carries it) to the engine; settles with the shell's answer.
  function carry(message) {
    inFlight += 1;
    let answered;
    try {
      answered = post(message);
    } catch (error) {
      // The engine refused to carry the message: the call fails, and its place goes to the next.
      answered = Promise.reject(error);
    }
    return answered.then(
      (answer) => {
        inFlight -= 1;
        sendNext();
        return answer;
      },
      (error) => {
        inFlight -= 1;
        sendNext();
        throw error;
      },
    );
  }

  function sendNext() {
    while (inFlight < maxInFlight && next < queued.length) {
      const [message, settle, fail] = queued[next];
      queued[next] = undefined;
      next += 1;
      if (next === queued.length) {
        queued = [];
        next = 0;
      } else if (next >= 4096 && next * 2 >= queued.length) {
        queued = queued.slice(next);
        next = 0;
      }
      carry(message).then(settle, fail);
    }
  }

  function enqueue(message) {
    if (inFlight < maxInFlight && next === queued.length) {
      return carry(message);
    }
    return new Promise((settle, fail) => {
      queued.push([message, settle, fail]);
      sendNext();
    });
  }

  // send(call) sends {cmd, payload} or {cmd, bytes}, within the bounds (see bridge_bounds.js), with this
  // launch's key. sendText(text), on Linux only, sends a call that is already JSON text, `{"id":…,"cmd":…`
  // as the crossing carries it (bridge_crossing.js): the key goes in front of the text, unread, and the shell
  // reads and checks the rest. The promise settles with the shell's answer, {ok} or {err} (on Linux its JSON
  // text), or with nothing when the shell dropped the call.
  return Object.freeze({
    send(call) {
      const message = { key: bridgeKey, cmd: call.cmd };
      if (Object.prototype.hasOwnProperty.call(call, "bytes")) {
        message.bytes = call.bytes;
      } else {
        message.payload = call.payload;
      }
      return enqueue(transport.wrap(message));
    },
    sendText(text) {
      return enqueue(`{"key":"${bridgeKey}",${text.slice(1)}`);
    },
  });
})
