// On Linux the shell's end of the bridge (bridge.js) runs in a script world of its own, and calls cross to it
// from the page's world through the one thing both worlds share, the document: a call is a "lumetra-call"
// event whose detail is the call's JSON text, {id, cmd, payload} or {id, cmd, bytes}, and its answer is a
// "lumetra-answer" event whose detail is the answer's JSON text, {id, ok} or {id, err}. Text is the cheapest
// thing to hand from one world to the other: the engine would copy an object across member by member. The two
// ends are `forward` (page's world) and `answer` (the shell's), each called as a member of this object.
({
  // Returns send(text), which dispatches `text` on the document as the detail of an event of `type`. One event
  // carries every text, made afresh only for one sent while it is on its way (from a listener of the page's):
  // an event costs more to make than to send. `EventType`, `initDetail` and `dispatch` are the engine's own, as
  // the caller captured them.
  sender(type, EventType, initDetail, dispatch) {
    "use strict";
    const doc = document;
    const kept = new EventType(type);
    let sending = false;
    return function send(text) {
      if (sending) {
        dispatch(doc, new EventType(type, { detail: text }));
        return;
      }
      sending = true;
      try {
        initDetail(kept, type, false, false, text);
        dispatch(doc, kept);
      } finally {
        sending = false;
      }
    };
  },

  // Returns send(call) for bridge_page.js: the call goes across, and the promise settles with its answer.
  forward(bounds) {
    "use strict";
    // Captured before the page's own scripts run. The page can still make up answers, but only to its own calls.
    const doc = document;
    const callWith = Function.prototype.call;
    const listen = callWith.bind(EventTarget.prototype.addEventListener);
    const dispatch = callWith.bind(EventTarget.prototype.dispatchEvent);
    const detailOf = callWith.bind(Object.getOwnPropertyDescriptor(CustomEvent.prototype, "detail").get);
    const CallEvent = CustomEvent;
    const encode = JSON.stringify;
    const decode = JSON.parse;
    const initDetail = callWith.bind(CustomEvent.prototype.initCustomEvent);
    const dispatchCall = this.sender("lumetra-call", CallEvent, initDetail, dispatch);
    const waiting = new Map();
    let nextId = 1;

    listen(doc, "lumetra-answer", (event) => {
      const text = detailOf(event);
      if (typeof text !== "string") {
        return;
      }
      let answer;
      try {
        answer = decode(text);
      } catch {
        return;
      }
      if (answer === null || typeof answer !== "object" || !waiting.has(answer.id)) {
        return;
      }
      const settle = waiting.get(answer.id);
      waiting.delete(answer.id);
      settle(answer);
    });

    return function send(call) {
      const id = nextId++;
      let text;
      try {
        // What JSON cannot carry at all (a function, a symbol) goes as null, as a member of a value would.
        const carried = Object.prototype.hasOwnProperty.call(call, "bytes")
          ? `"bytes":${encode(call.bytes)}` : `"payload":${encode(call.payload) ?? "null"}`;
        text = `{"id":${id},"cmd":${encode(call.cmd)},${carried}}`;
      } catch (error) {
        return Promise.reject(error);
      }
      // The shell refuses a message whose text is over the bound, and this one's text is shorter than the
      // message with the key: refused here, it never costs the thread that draws the windows a copy.
      if (text.length > bounds.maxMessageBytes) {
        return Promise.resolve(bounds.refusal(call.cmd, bounds.tooLarge));
      }
      return new Promise((settle) => {
        waiting.set(id, settle);
        dispatchCall(text);
      });
    };
  },

  // Takes every call event, whoever dispatched it, to the shell's end (bridge.js): anything in the page's world
  // may dispatch one, so it goes on only if its text is within the bound and begins as `forward` begins every
  // call, with its id and then its command (a message that names a command is a call and nothing else: no
  // signal). The shell reads and checks the rest, and its answer carries the call's id back. Text over the
  // bound is dropped unread: `forward` sends none.
  answer(bounds, shell) {
    "use strict";
    const doc = document;
    const callStart = /^\{"id":([1-9][0-9]{0,14}),"cmd":"/;
    const callWith = Function.prototype.call;
    const answerWith = this.sender("lumetra-answer", CustomEvent, callWith.bind(CustomEvent.prototype.initCustomEvent),
                                   callWith.bind(EventTarget.prototype.dispatchEvent));

    doc.addEventListener("lumetra-call", (event) => {
      const text = event.detail;
      if (typeof text !== "string" || text.length > bounds.maxMessageBytes) {
        return;
      }
      const start = callStart.exec(text);
      if (start === null) {
        return;
      }
      shell.sendText(text).then(
        (answer) => {
          // Anything but an answer's text: the shell dropped the call, and so does this end.
          if (typeof answer === "string" && answer.length > 2 && answer[0] === "{") {
            answerWith(answer);
          }
        },
        (error) => answerWith(`{"id":${start[1]},"err":${JSON.stringify(String(error))}}`),
      );
    });
  },
})
