// The pages' two ways out: commands to the native side, and changes of page.
(function () {
  "use strict";

  const TIMEOUT_MS = 180000;
  const BACK_BUTTON = 3;
  const FORWARD_BUTTON = 4;

  function errorOf(cmd, failure) {
    const text = typeof failure === "string" ? failure : failure?.message;
    return new Error(text?.trim() ? text : `The wallet reported an error without a message (${cmd}).`);
  }

  /** Resolves with the command's result, or rejects with an Error whose message is the sentence to show. */
  function api(cmd, args) {
    const answer = brimletBridge.invoke(cmd, args ?? {});
    return new Promise((resolve, reject) => {
      const giveUp = () => reject(new Error(`The wallet did not answer in time (${cmd}). Try again.`));
      const timer = setTimeout(giveUp, TIMEOUT_MS);
      answer.then(resolve, (failure) => reject(errorOf(cmd, failure))).finally(() => clearTimeout(timer));
    });
  }

  /** Replaces this page, so that the history never holds a stale one to go back to. */
  function go(page) {
    location.replace(page);
  }

  function badgeFor(net) {
    return net === "Mainnet" ? "Mainnet beta · Orchard" : "Testnet beta · Sapling and Orchard";
  }

  /** Sets the badge of this page and of the pages after it. */
  function setNetwork(net) {
    sessionStorage.setItem("network", net);
    window.BADGE = badgeFor(net);
  }

  function blockHistoryKeys(event) {
    const altArrow = event.altKey && ["ArrowLeft", "ArrowRight"].includes(event.key);
    if (altArrow || ["BrowserBack", "BrowserForward"].includes(event.key)) event.preventDefault();
  }

  function blockHistoryButtons(event) {
    if (event.button === BACK_BUTTON || event.button === FORWARD_BUTTON) event.preventDefault();
  }

  addEventListener("keydown", blockHistoryKeys, true);
  for (const type of ["mousedown", "mouseup", "auxclick"]) addEventListener(type, blockHistoryButtons, true);

  const BADGE = badgeFor(sessionStorage.getItem("network"));
  Object.assign(window, { api, go, badgeFor, setNetwork, BADGE });
})();
