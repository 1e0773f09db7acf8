// The page's side of the command bridge: defines window.lumetra with core.invoke(command, args) -> Promise.
// Called once with the bounds (bridge_bounds.js), the function that takes a call to the shell's end of the
// bridge (its send(call), or on Linux the page's end of the crossing to it, bridge_crossing.js) and a function
// that adds the shell's script interfaces.
(function (bounds, send, addMembers) {
  "use strict";
  if (Object.prototype.hasOwnProperty.call(window, "lumetra")) {
    return;
  }

  function invoke(command, args) {
    const built = bounds.callMessage(command, args);
    const sent = built.refused ? Promise.resolve(built.refused) : send(built.message);
    return sent.then((answer) => {
      // No answer: the shell dropped the call, which then stays pending.
      if (answer === undefined || answer === null || typeof answer !== "object") {
        return new Promise(() => {});
      }
      if (Object.prototype.hasOwnProperty.call(answer, "err")) {
        throw answer.err;
      }
      return answer.ok;
    });
  }

  const lumetra = { core: Object.freeze({ invoke }) };
  if (typeof addMembers === "function") {
    addMembers(lumetra);
  }
  Object.defineProperty(window, "lumetra", { value: lumetra, enumerable: true });
})
